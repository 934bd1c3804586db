/*
 * Checks string and key reading: the decoded text, the message and offset for malformed input, the
 * growth of the scratch buffer, and the comparison of a key that stays in that buffer. A key is
 * read after nextToken has taken the opening brace. readKeyAsCharBuf leaves it in the buffer and
 * returns a length, which the comparing and hashing calls take back.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "quenwick/jsonreader/json_reader.h"
#include "quenwick/jsonreader/lambda_codec.h"

namespace quenwick::jsonreader {
namespace {

using testing_support::decode;
using testing_support::errorOf;

// Reads the one key of an object and gives it as UTF-16 units, so that escapes and UTF-8 input are
// compared in one form. The trailing skip and nextToken take the value and the closing brace.
std::u16string unitsOf(std::string_view input) {
  return decode(input, [](JsonReader& reader) {
    reader.nextToken();
    std::u16string units = platform::toUtf16(reader.readKeyAsString());
    reader.skip();
    reader.nextToken();
    return units;
  });
}

TEST(JsonReaderStringTest, DecodesEscapesAndUtf8ToCodeUnits) {
  struct Case {
    const char* name;
    std::string key;
    std::u16string units;
  };
  const Case cases[] = {
      {"ascii", "plain", u"plain"},
      {"empty", "", u""},
      {"short escapes", R"(\"\\\/\b\f\n\r\t)", u"\"\\/\b\f\n\r\t"},
      {"unicode escape", R"(\u00e9\u0041)", u"\u00e9A"},
      {"surrogate escapes", R"(\ud83d\ude00)", u"\xD83D\xDE00"},
      {"two bytes", "\xC3\xA9", u"\u00e9"},
      {"three bytes", "\xE2\x82\xAC", u"\u20ac"},
      {"four bytes", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"mixed", "a\xC3\xA9\\n\xF0\x9F\x98\x80z", u"a\u00e9\n\xD83D\xDE00z"},
  };
  for (const Case& c : cases) EXPECT_EQ(unitsOf("{\"" + c.key + "\":0}"), c.units) << c.name;
}

TEST(JsonReaderStringTest, RejectsMalformedStringsAtTheFaultyByte) {
  struct Case {
    const char* name;
    std::string input;
    const char* expected;
  };
  // For malformed bytes the offset is that of the last byte listed: ed a0 80 stand at 1 to 3, so
  // it is 3. For a bad surrogate pair it is the second escape's last digit, at 12. An unpaired
  // high surrogate is reported at the closing quote, 7, when more input follows, but as the end of
  // input, 8, when nothing does.
  const Case cases[] = {
      {"reversed surrogates", R"("\ude00\ud83d")", "illegal surrogate character pair, offset: 0x0000000c"},
      {"low surrogate then text", R"("\ud83d\u0041")", "illegal surrogate character pair, offset: 0x0000000c"},
      {"lone high surrogate", R"("\ud83d"12345)", "illegal escape sequence, offset: 0x00000007"},
      {"high surrogate then backslash-x", R"("\ud83d\x0000")", "illegal escape sequence, offset: 0x00000008"},
      {"lone high surrogate at end", R"("\ud83d")", "unexpected end of input, offset: 0x00000008"},
      {"encoded surrogate", "\"\xED\xA0\x80\"", "malformed byte(s): 0xed, 0xa0, 0x80, offset: 0x00000003"},
      {"overlong two bytes", "\"\xC0\x80\"", "malformed byte(s): 0xc0, 0x80, offset: 0x00000002"},
      {"overlong three bytes", "\"\xE0\x80\x80\"", "malformed byte(s): 0xe0, 0x80, 0x80, offset: 0x00000003"},
      {"bad continuation", "\"\xC3\x41\"", "malformed byte(s): 0xc3, 0x41, offset: 0x00000002"},
      {"overlong four bytes", "\"\xF0\x80\x80\x80\"", "malformed byte(s): 0xf0, 0x80, 0x80, 0x80, offset: 0x00000004"},
      {"above U+10FFFF", "\"\xF4\x90\x80\x80\"", "malformed byte(s): 0xf4, 0x90, 0x80, 0x80, offset: 0x00000004"},
      {"lone continuation", "\"\x80\"", "malformed byte(s): 0x80, offset: 0x00000001"},
      {"five-byte lead", "\"\xF8\"", "malformed byte(s): 0xf8, offset: 0x00000001"},
      {"truncated sequence", "\"\xE2\x82", "unexpected end of input, offset: 0x00000003"},
      {"tab", "\"a\tb\"", "unescaped control character, offset: 0x00000002"},
      {"unknown escape", R"("\x")", "illegal escape sequence, offset: 0x00000002"},
      {"bad hex digit", R"("\u12G4")", "expected hex digit, offset: 0x00000005"},
      {"short unicode escape", R"("\u12)", "unexpected end of input, offset: 0x00000005"},
      {"backslash at end", "\"\\", "unexpected end of input, offset: 0x00000002"},
      {"unterminated", "\"abc", "unexpected end of input, offset: 0x00000004"},
      {"byte-order mark is not skipped", "\xEF\xBB\xBF\"a\"", "expected '\"' or null, offset: 0x00000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf(c.input, [](JsonReader& reader) { reader.readString(""); }), c.expected) << c.name;
  }
}

TEST(JsonReaderStringTest, LongStringGrowsTheScratchBufferOnlyForTheRead) {
  // Kept so that the buffer's length can be read again after decode has returned.
  JsonReader* used = nullptr;
  std::string text(10000, 'x');
  // Adds one character in two bytes, so the text is 10001 units long, more than 8192 can hold.
  text += "\xC3\xA9";
  std::string result = decode("\"" + text + "\"", [&](JsonReader& reader) {
    used = &reader;
    std::string value = reader.readString();
    // The next power of two above each requirement: 4096 -> 8192 -> 16384.
    EXPECT_EQ(reader.charBufLength(), 16384);
    return value;
  });
  EXPECT_EQ(result, text);
  // The grown buffer is given up by now, so one long string does not leave the reader holding it.
  EXPECT_EQ(used->charBufLength(), 4096);
}

TEST(JsonReaderStringTest, ComparesNamesWithoutCreatingStrings) {
  decode(R"({"na\u00efve":1})", [](JsonReader& reader) {
    reader.nextToken();
    std::int32_t len = reader.readKeyAsCharBuf();
    // The length counts decoded units: the escape's six characters become one, between na and ve.
    EXPECT_EQ(len, 5);
    EXPECT_TRUE(reader.isCharBufEqualsTo(len, "na\xC3\xAFve"));
    // This name has the same length and differs only in its third unit; the next two are a unit
    // shorter and a unit longer.
    EXPECT_FALSE(reader.isCharBufEqualsTo(len, "naive"));
    EXPECT_FALSE(reader.isCharBufEqualsTo(len, "na\xC3\xAFv"));
    EXPECT_FALSE(reader.isCharBufEqualsTo(len, "na\xC3\xAFvee"));
    // The hash of the buffered units must equal that of the same name held as UTF-8 text.
    EXPECT_EQ(reader.charBufToHashCode(len), platform::javaHashCode("na\xC3\xAFve"));
    reader.skip();
    reader.nextToken();
    return 0;
  });
}

}  // namespace
}  // namespace quenwick::jsonreader
