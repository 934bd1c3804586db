/*
 * Runs the JSON reader over short literal documents and pins both the decoded values and the exact
 * failure reasons with their byte offsets. Document tests go through a map codec, while the rest
 * hand a lambda straight to the reader, so one reader call can be tried at a time. Expected errors
 * are compared after the buffer dump is cut off, which leaves the reason and an eight-digit hex
 * offset. Codec failures and misuse of the token and mark calls must come out as their own
 * exception types, not as reader errors.
 */
#include "quenwick/jsonreader/json_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "quenwick/jsonreader/lambda_codec.h"
#include "support/failure_text.h"

namespace quenwick::jsonreader {
namespace {

using testing_support::decode;
using testing_support::errorOf;
using testing_support::LambdaCodec;

using Map = std::map<std::string, std::int64_t>;

// An object of integers, read in the calling pattern codecs use.
const LambdaCodec<Map> kMapCodec(
    [](JsonReader& reader, Map defaultValue) {
      // The failed check has already consumed a token, and the fallback judges that same token. An
      // 'n' must go on to spell null and then gives the default; for "[]" the error points at
      // offset 0.
      if (!reader.isNextToken('{')) return reader.readNullOrTokenError(std::move(defaultValue), '{');
      Map result;
      if (reader.isNextToken('}')) return result;
      // Gives back the byte taken by the '}' check. Without this the key reader would start after
      // the opening quote.
      reader.rollbackToken();
      do {
        std::string key = reader.readKeyAsString();
        // A repeated key overwrites the earlier value, so the last one wins.
        result[key] = reader.readLong();
      } while (reader.isNextToken(','));
      // The loop ends on a token that is not a comma, and that token is already consumed. It is
      // therefore tested as the current token; asking for the next one would step past the closing
      // brace.
      if (!reader.isCurrentToken('}')) reader.objectEndOrCommaError();
      return result;
    },
    Map{});

// Formats an offset the way the reader's messages do, in lower-case hex padded with zeros to eight
// digits: 18 becomes "00000012". The nine bytes hold those digits and the terminator.
std::string fmtHex(std::size_t offset) {
  char text[9];
  std::snprintf(text, sizeof text, "%08zx", offset);
  return text;
}

// Decodes with the map codec and returns the failure text up to the buffer dump. If there is no
// dump, find gives npos and substr keeps the whole message. Exceptions of other types escape and
// fail the test.
std::string mapError(std::string_view input) {
  try {
    readFromString(input, kMapCodec);
  } catch (const JsonReaderException& error) {
    return error.message()->substr(0, error.message()->find(", buf:"));
  }
  return "no error";
}

TEST(JsonReaderTest, DecodesDocumentsWithACodec) {
  EXPECT_EQ(readFromString(" {\"a\": 1, \"b\":-2}\n \r\t", kMapCodec), (Map{{"a", 1}, {"b", -2}}));
  EXPECT_EQ(readFromString("{}", kMapCodec), Map{});
  EXPECT_EQ(readFromString("null", kMapCodec), Map{});
  // The array has no terminating zero, so the reader must take its end from the span's length.
  const std::uint8_t bytes[] = {'{', '"', 'x', '"', ':', '7', '}'};
  EXPECT_EQ(readFromArray(std::span<const std::uint8_t>(bytes), kMapCodec), (Map{{"x", 7}}));
}

TEST(JsonReaderTest, ReportsDocumentErrors) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // Offsets count from zero and name the offending byte after whitespace is skipped: in "{} x"
  // that is the x at 3. When input runs out, the offset equals the input's length, as with "nul"
  // and 3.
  const Case cases[] = {
      {"", "unexpected end of input, offset: 0x00000000"},
      {"{} x", "expected end of input, offset: 0x00000003"},
      {"{\"a\":1,}", "expected '\"', offset: 0x00000007"},
      {"{\"a\" 1}", "expected ':', offset: 0x00000005"},
      {"{\"a\":1 \"b\":2}", "expected '}' or ',', offset: 0x00000007"},
      {"[]", "expected '{' or null, offset: 0x00000000"},
      {"nul", "unexpected end of input, offset: 0x00000003"},
      {"nulx", "expected '{' or null, offset: 0x00000003"},
  };
  for (const Case& c : cases) EXPECT_EQ(mapError(c.input), c.expected) << c.input;
}

TEST(JsonReaderTest, ReaderIsReusableAfterAnError) {
  // This read breaks off inside an object. The next read on the same thread must not be affected
  // by any state it left behind.
  EXPECT_NE(mapError("{\"a\":"), "no error");
  EXPECT_EQ(readFromString("{\"a\":3}", kMapCodec), (Map{{"a", 3}}));
}

TEST(JsonReaderTest, EachThreadHasItsOwnReader) {
  JsonReader* here = &JsonReader::forThisThread();
  JsonReader* there = nullptr;
  // Joining first makes the write to there visible and free of a race. The thread has ended by
  // then, so the pointer is only compared and must not be dereferenced.
  std::thread([&] { there = &JsonReader::forThisThread(); }).join();
  EXPECT_EQ(&JsonReader::forThisThread(), here);
  EXPECT_NE(there, here);
}

TEST(JsonReaderTest, CodecFailuresPassThroughUnchanged) {
  // The expected text carries no offset and no buffer dump, so wrapping this failure in a reader
  // error would break the test.
  LambdaCodec<int> codec([](JsonReader&, int) -> int { throw platform::ioFailure("disk"); }, 0);
  EXPECT_EQ(testing_support::failureText([&] { readFromString("1", codec); }), "java.io.IOException: disk");
}

TEST(JsonReaderTest, MisuseIsAnIllegalStateNotAReaderError) {
  const std::string tokenMessage =
      "java.lang.IllegalStateException: expected preceding call of 'nextToken()' or 'isNextToken()'";
  struct Case {
    const char* name;
    void (*misuse)(JsonReader&);
    std::string expected;
  };
  // Each call runs before the codec has taken a token or set a mark, which is the precondition it
  // violates. The lambdas capture nothing, so they convert to the plain function pointer in Case.
  const Case cases[] = {
      {"isCurrentToken", [](JsonReader& r) { r.isCurrentToken('{'); }, tokenMessage},
      {"rollbackToken", [](JsonReader& r) { r.rollbackToken(); }, tokenMessage},
      {"rollbackToMark", [](JsonReader& r) { r.rollbackToMark(); },
       "java.lang.IllegalStateException: expected preceding call of 'setMark()'"},
  };
  for (const Case& c : cases) {
    // The comma expression runs the misuse and then yields 0, because decode needs a result type
    // that it can value-initialize, which void is not.
    EXPECT_EQ(testing_support::failureText([&] { decode("{}", [&](JsonReader& r) { return c.misuse(r), 0; }); }),
              c.expected)
        << c.name;
  }
}

TEST(JsonReaderTest, MarkChoosesBetweenStringAndNumber) {
  auto stringOrInt = [](JsonReader& reader) {
    // The mark is set before the peek, so the rollback returns to the leading space. Whichever
    // read follows then sees its whole value, including the opening quote.
    reader.setMark();
    bool isString = reader.isNextToken('"');
    reader.rollbackToMark();
    return isString ? reader.readString() : std::to_string(reader.readInt());
  };
  EXPECT_EQ(decode(" \"v\"", stringOrInt), "v");
  EXPECT_EQ(decode(" 42", stringOrInt), "42");
  // A rollback uses up the mark: the first one succeeds and the second finds none and throws.
  EXPECT_EQ(testing_support::failureText([&] {
              decode("1", [](JsonReader& reader) {
                reader.setMark();
                reader.rollbackToMark();
                reader.rollbackToMark();
                return 0;
              });
            }),
            "java.lang.IllegalStateException: expected preceding call of 'setMark()'");
}

TEST(JsonReaderTest, StringsAndNulls) {
  EXPECT_EQ(decode("null", [](JsonReader& r) { return r.readString("dflt"); }), "dflt");
  EXPECT_EQ(decode(" \"s\" ", [](JsonReader& r) { return r.readString("dflt"); }), "s");
  struct Case {
    const char* input;
    std::optional<std::string> defaultValue;
    const char* expected;
  };
  // Without a default, null is refused at its first byte. With one, an 'n' commits the reader to
  // the null literal, so "nulx" fails at the wrong byte, 3, and "nul" at its end.
  const Case cases[] = {
      {"null", std::nullopt, "expected '\"', offset: 0x00000000"},
      {"nul", "d", "unexpected end of input, offset: 0x00000003"},
      {"nulx", "d", "expected '\"' or null, offset: 0x00000003"},
      {"1", "d", "expected '\"' or null, offset: 0x00000000"},
      {"  ", "d", "unexpected end of input, offset: 0x00000002"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf(c.input, [&](JsonReader& r) { r.readString(c.defaultValue); }), c.expected) << c.input;
  }
}

TEST(JsonReaderTest, NullOrErrorAcceptsOnlyTheNullLiteral) {
  auto readNullable = [](JsonReader& r) {
    // The null reader judges the current token, so one has to be taken first; this call also skips
    // the leading space.
    r.nextToken();
    return r.readNullOrError(std::optional<int>{}, "expected value or null");
  };
  EXPECT_EQ(decode(" null", readNullable), std::nullopt);
  struct Case {
    const char* input;
    const char* expected;
  };
  // The literal is case-sensitive: in "nuLl" the first wrong byte is the L at offset 2.
  const Case cases[] = {
      {"x", "expected value or null, offset: 0x00000000"},
      {"nuLl", "expected value or null, offset: 0x00000002"},
      {"nu", "unexpected end of input, offset: 0x00000002"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.input, readNullable), c.expected) << c.input;
  // With nullopt as the default, even a correct null is refused. The message then names only the
  // expected token, and the offset points at the 'n'.
  EXPECT_EQ(errorOf("null",
                    [](JsonReader& r) {
                      r.nextToken();
                      r.readNullOrTokenError(std::nullopt, '[');
                    }),
            "expected '[', offset: 0x00000000");
}

TEST(JsonReaderTest, Booleans) {
  EXPECT_TRUE(decode("true", [](JsonReader& r) { return r.readBoolean(); }));
  EXPECT_FALSE(decode(" \n false", [](JsonReader& r) { return r.readBoolean(); }));
  struct Case {
    const char* input;
    const char* expected;
  };
  // A wrong byte is reported where it stands, the z of "falze" at 3, while a literal cut short is
  // reported at the end of input. Null has no default here and fails at its first byte.
  const Case cases[] = {
      {"tru", "unexpected end of input, offset: 0x00000003"},  {"fals", "unexpected end of input, offset: 0x00000004"},
      {" tru", "unexpected end of input, offset: 0x00000004"}, {"trux", "illegal boolean, offset: 0x00000003"},
      {"falze", "illegal boolean, offset: 0x00000003"},        {"null", "illegal boolean, offset: 0x00000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf(c.input, [](JsonReader& r) { r.readBoolean(); }), c.expected) << c.input;
  }
}

TEST(JsonReaderTest, Integers) {
  struct Case {
    const char* input;
    std::int64_t value;
  };
  const Case ints[] = {{"0", 0}, {"-0", 0}, {" 7", 7}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
  for (const Case& c : ints) EXPECT_EQ(decode(c.input, [](JsonReader& r) { return r.readInt(); }), c.value) << c.input;
  const Case longs[] = {{"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN}};
  for (const Case& c : longs) {
    EXPECT_EQ(decode(c.input, [](JsonReader& r) { return r.readLong(); }), c.value) << c.input;
  }
  // After a lone leading zero, readInt stops without rejecting the '.', unlike "1.5" in the
  // malformed cases. The second readInt consumes the 5, since input left over would fail the
  // end-of-input check.
  EXPECT_EQ(decode("0.5",
                   [](JsonReader& r) {
                     std::int32_t value = r.readInt();
                     EXPECT_TRUE(r.isNextToken('.'));
                     r.readInt();
                     return value;
                   }),
            0);
}

TEST(JsonReaderTest, RejectsMalformedIntegers) {
  struct Case {
    const char* input;
    bool asLong;
    const char* expected;
  };
  // Overflow is reported at the digit that causes it: 2147483648 fails at its tenth digit, offset
  // 9, and the minus sign moves that to 10. A leading zero is reported at the zero itself, not at
  // the digit after it. No space may stand between the sign and the digits.
  const Case cases[] = {
      {"2147483648", false, "value is too large for int, offset: 0x00000009"},
      {"21474836470", false, "value is too large for int, offset: 0x0000000a"},
      {"-2147483649", false, "value is too large for int, offset: 0x0000000a"},
      {"9223372036854775808", true, "value is too large for long, offset: 0x00000012"},
      {"-9223372036854775809", true, "value is too large for long, offset: 0x00000013"},
      {"012", false, "illegal number with leading zero, offset: 0x00000000"},
      {"-012", true, "illegal number with leading zero, offset: 0x00000001"},
      {"1.5", false, "illegal number, offset: 0x00000001"},
      {"1e3", false, "illegal number, offset: 0x00000001"},
      {"12E3", true, "illegal number, offset: 0x00000002"},
      {"- 1", false, "illegal number, offset: 0x00000001"},
      {"-", false, "unexpected end of input, offset: 0x00000001"},
      {"x", true, "illegal number, offset: 0x00000000"},
  };
  for (const Case& c : cases) {
    // One lambda serves both widths; the value is discarded because only the error matters.
    auto read = [&](JsonReader& r) { c.asLong ? r.readLong() : r.readInt(); };
    EXPECT_EQ(errorOf(c.input, read), c.expected) << c.input;
  }
}

TEST(JsonReaderTest, SkipPassesOverWholeValuesWithoutValidating) {
  // Each input has a '!' right after the value that skip must pass over.
  const std::string inputs[] = {
      "nxyz!",
      "fxyzw!",
      "-1.5e+3!",
      R"( "a\"b"!)",
      R"({"k":"}","o":{"p":[1,{}]}}!)",
      R"([[1],"]",{"]":0}]!)",
      std::string(kMaxNestingDepth, '[') + std::string(kMaxNestingDepth, ']') + "!",
  };
  for (const std::string& input : inputs) {
    // The first '!' marks where skip has to stop, so no value in the list may contain that
    // character.
    std::string expected = "expected end of input, offset: 0x" + std::string(fmtHex(input.find('!')));
    // The end check is bound to fail at the '!', and its offset shows exactly how far skip went.
    // "nxyz" and "fxyzw" show that literals are passed by their first letter and length, four and
    // five bytes, without checking the spelling.
    EXPECT_EQ(errorOf(input,
                      [](JsonReader& r) {
                        r.skip();
                        r.endOfInputOrError();
                      }),
              expected)
        << input;
  }
}

TEST(JsonReaderTest, SkipErrors) {
  struct Case {
    std::string input;
    std::string expected;
  };
  // The brace in the unfinished string does not close the object, so the input ends at offset 7.
  // Objects and arrays share one depth count: one brace plus kMaxNestingDepth brackets is one
  // level too many, reported at the bracket that exceeds the limit.
  const Case cases[] = {
      {"}", "expected value, offset: 0x00000000"},
      {"", "unexpected end of input, offset: 0x00000000"},
      {"tr", "unexpected end of input, offset: 0x00000002"},
      {"[1,", "unexpected end of input, offset: 0x00000003"},
      {R"({"a":"})", "unexpected end of input, offset: 0x00000007"},
      {std::string(kMaxNestingDepth + 1, '['), "value is nested too deeply, offset: 0x" + fmtHex(kMaxNestingDepth)},
      {"{" + std::string(kMaxNestingDepth, '['), "value is nested too deeply, offset: 0x" + fmtHex(kMaxNestingDepth)},
  };
  for (const Case& c : cases) {
    // Only the first ten characters are printed, as the nesting inputs are long.
    EXPECT_EQ(errorOf(c.input, [](JsonReader& r) { r.skip(); }), c.expected) << c.input.substr(0, 10);
  }
}

TEST(JsonReaderTest, RawValueKeepsLeadingWhitespaceAndTheMark) {
  std::string raw = decode(R"({"a": [1, 2] })", [](JsonReader& r) {
    // Takes the '{' so that the key can be read next. After the key and its colon, the reader
    // stands on the space before the array, and the mark is set there.
    r.nextToken();
    r.readKeyAsCharBuf();
    r.setMark();
    std::vector<std::uint8_t> bytes = r.readRawValAsBytes();
    // Succeeds only if the raw read left the caller's mark in place. The skip then passes over the
    // same array again, which leaves '}' as the next token.
    r.rollbackToMark();
    r.skip();
    EXPECT_TRUE(r.isNextToken('}'));
    return std::string(bytes.begin(), bytes.end());
  });
  EXPECT_EQ(raw, " [1, 2]");
}

}  // namespace
}  // namespace quenwick::jsonreader
