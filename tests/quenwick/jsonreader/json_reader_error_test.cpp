/*
 * Pins the text of the reader's errors: a reason, the offset of the fault, and a hex dump of the
 * input around it. Each case drives a reader through a lambda until it raises. What errorMessage
 * gives includes the dump, while errorOf is compared with the reason and offset alone. The offset
 * is that of the last byte consumed, or the input's length when the input ran out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "quenwick/jsonreader/json_reader.h"
#include "quenwick/jsonreader/lambda_codec.h"

namespace quenwick::jsonreader {
namespace {

using testing_support::errorMessage;
using testing_support::errorOf;

constexpr std::string_view kBorder =
    "+----------+-------------------------------------------------+------------------+";
constexpr std::string_view kHeader =
    "|          |  0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f | 0123456789abcdef |";

// Fails with a codec message at the byte at `offset` of `input`.
std::string failAt(const std::string& input, std::int32_t offset) {
  // nextToken takes one byte at a time from input without blanks, so offset + 1 calls leave the
  // byte at offset as the last one consumed, which is the one decodeError reports.
  return errorMessage(input, [&](JsonReader& reader) {
    for (std::int32_t k = 0; k <= offset; ++k) reader.nextToken();
    reader.decodeError("stop");
  });
}

// The row offsets of a dump, read from the lines between the header's border and the closing border.
std::vector<std::string> dumpRows(const std::string& message) {
  std::vector<std::string> lines = platform::readLines(message);
  std::vector<std::string> rows;
  for (std::size_t k = 4; k + 1 < lines.size(); ++k) rows.push_back(lines[k].substr(2, 8));
  return rows;
}

TEST(JsonReaderErrorTest, ComposesReasonOffsetAndDump) {
  std::string message = errorMessage("[1,2", [](JsonReader& reader) {
    reader.nextToken();
    reader.readInt();
    reader.nextToken();
    reader.readInt();
    // All four bytes are consumed by now, so this call fails at offset 4, one past the last byte.
    reader.nextToken();
  });
  EXPECT_EQ(message, "unexpected end of input, offset: 0x00000004, buf:\n" + std::string(kBorder) + "\n" +
                         std::string(kHeader) + "\n" + std::string(kBorder) + "\n" +
                         "| 00000000 | 5b 31 2c 32                                     | [1,2             |\n" +
                         std::string(kBorder));
}

TEST(JsonReaderErrorTest, EmptyInputHasNoRows) {
  std::string message = errorMessage("", [](JsonReader& reader) { reader.nextToken(); });
  EXPECT_EQ(message, "unexpected end of input, offset: 0x00000000, buf:\n" + std::string(kBorder) + "\n" +
                         std::string(kHeader) + "\n" + std::string(kBorder) + "\n" + std::string(kBorder));
}

TEST(JsonReaderErrorTest, DumpShowsTwoRowsAroundTheFaultClippedToTheInput) {
  struct Case {
    std::size_t length;
    std::int32_t offset;
    std::vector<std::string> rows;
  };
  // Byte 100 is 0x64, in row 0x60, so the rows run from 0x40 to 0x80. Byte 199 is 0xc7, in the
  // last row, which leaves only the two rows before it.
  const Case cases[] = {
      {200, 100, {"00000040", "00000050", "00000060", "00000070", "00000080"}},
      {20, 5, {"00000000", "00000010"}},
      {200, 0, {"00000000", "00000010", "00000020"}},
      {200, 199, {"000000a0", "000000b0", "000000c0"}},
  };
  for (const Case& c : cases) {
    std::string message = failAt(std::string(c.length, '1'), c.offset);
    EXPECT_EQ(dumpRows(message), c.rows) << c.length << " " << c.offset;
    for (const std::string& line : platform::readLines(message)) {
      if (line.starts_with("|") || line.starts_with("+")) {
        EXPECT_EQ(line.size(), 81u) << line;
      }
    }
  }
}

TEST(JsonReaderErrorTest, FaultAtTheEndShowsNoRowOfItsOwn) {
  // The blanks are skipped and the fault lands at offset 32, where row 0x20 would start without a
  // byte, so only the two rows before it remain.
  std::string message = errorMessage(std::string(32, ' '), [](JsonReader& reader) { reader.nextToken(); });
  EXPECT_EQ(dumpRows(message), (std::vector<std::string>{"00000000", "00000010"}));
}

TEST(JsonReaderErrorTest, PartialRowShowsBlanksBeyondTheInput) {
  std::string input = "\"ab \x7F\xC3\"";
  std::string message = errorMessage(input, [](JsonReader& reader) { reader.readBoolean(); });
  // Seven bytes leave nine cells empty: three blanks each in the hex column, 27 in all, and one
  // each in the text column. 7f and c3 are not printable ASCII and show as dots.
  EXPECT_EQ(platform::readLines(message)[4],
            "| 00000000 | 22 61 62 20 7f c3 22 " + std::string(27, ' ') + "| \"ab ..\"" + std::string(9, ' ') + " |");
}

TEST(JsonReaderErrorTest, ReasonLongerThanTheScratchBufferIsComposedInFull) {
  std::string name(5000, 'k');
  std::string message = errorMessage("{\"" + name + "\":1}", [](JsonReader& reader) {
    reader.nextToken();
    std::int32_t len = reader.readKeyAsCharBuf();
    reader.duplicatedKeyError(len);
  });
  // The brace and opening quote are bytes 0 and 1, the name 2 to 5001, the closing quote 5002 and
  // the colon 5003, which is 0x138b: reading a key also consumes its colon.
  EXPECT_TRUE(message.starts_with("duplicated field \"" + name + "\", offset: 0x0000138b, buf:"))
      << message.substr(0, 40);
}

TEST(JsonReaderErrorTest, CodecErrorsReportTheLastConsumedByte) {
  struct Case {
    const char* name;
    void (*raise)(JsonReader&);
    const char* expected;
  };
  const Case cases[] = {
      {"decode", [](JsonReader& r) { r.decodeError("too many map inserts"); },
       "too many map inserts, offset: 0x00000001"},
      {"object", [](JsonReader& r) { r.objectEndOrCommaError(); }, "expected '}' or ',', offset: 0x00000001"},
      {"array", [](JsonReader& r) { r.arrayEndOrCommaError(); }, "expected ']' or ',', offset: 0x00000001"},
      {"required", [](JsonReader& r) { r.requiredFieldError("id"); },
       "missing required field \"id\", offset: 0x00000001"},
      {"non-ASCII", [](JsonReader& r) { r.requiredFieldError("\xC3\xA9t\xC3\xA9"); },
       "missing required field \"\xC3\xA9t\xC3\xA9\", offset: 0x00000001"},
  };
  for (const Case& c : cases) {
    // The blank at 0 is skipped and the brace at 1 consumed; x is still unread, so the offset is
    // 1.
    EXPECT_EQ(errorOf(" {x",
                      [&](JsonReader& reader) {
                        reader.nextToken();
                        c.raise(reader);
                      }),
              c.expected)
        << c.name;
  }
}

TEST(JsonReaderErrorTest, DuplicatedFieldQuotesTheNameJustRead) {
  EXPECT_EQ(errorOf("{\"a\":1,\"a\":2}",
                    [](JsonReader& reader) {
                      reader.nextToken();
                      reader.readKeyAsCharBuf();
                      reader.skip();
                      reader.nextToken();
                      // Only a length is passed, so the name comes from the buffer that the key
                      // read has just filled. The offset, 0x0a, is the second key's colon.
                      reader.duplicatedKeyError(reader.readKeyAsCharBuf());
                    }),
            "duplicated field \"a\", offset: 0x0000000a");
}

TEST(JsonReaderErrorTest, IsRaisedWithoutCause) {
  try {
    testing_support::decode("x", [](JsonReader& reader) { return reader.readInt(); });
    FAIL() << "no error";
  } catch (const JsonReaderException& error) {
    EXPECT_EQ(error.typeName(), kJsonReaderException);
    EXPECT_EQ(error.cause(), nullptr);
  }
}

}  // namespace
}  // namespace quenwick::jsonreader
