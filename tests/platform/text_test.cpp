#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace platform {
namespace {

TEST(Utf16, LengthCountsSurrogatePairsAsTwoUnits) {
  EXPECT_EQ(utf16Length(""), 0u);
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("\xC3\xA9"), 1u);          // é
  EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"), 2u);  // U+1F600
  // Past whole words of ASCII, and a character that starts in one word and
  // ends in the next.
  EXPECT_EQ(utf16Length("https://h/lib-1/x.jar"), 21u);
  EXPECT_EQ(utf16Length("0123456\xC3\xA9"
                        "0123456789"),
            18u);
  EXPECT_EQ(utf16Length("01234567\xF0\x9F\x98\x80z"), 11u);
  EXPECT_EQ(utf16Length("01234567\xC3"), 9u);  // a lone lead byte is one unit
}

TEST(Utf16, CompareOrdersByCodeUnitNotCodePoint) {
  // By code point U+FF61 comes first; in UTF-16 the pair's high surrogate
  // 0xD83D is below 0xFF61, so U+1F600 does.
  EXPECT_LT(compareUtf16("\xF0\x9F\x98\x80", "\xEF\xBD\xA1"), 0);
  EXPECT_EQ(compareUtf16("ab", "ab"), 0);
  EXPECT_EQ(compareUtf16("a", "abc"), -2);
  EXPECT_EQ(compareUtf16("b", "a"), 1);
  // The same texts past a shared character, and where a text ends in the
  // middle of another's character.
  const std::string e = "\xC3\xA9", eGrave = "\xC3\xA8", lead = "\xC3", partial = "\xE0\xA0";
  const std::string grin = "\xF0\x9F\x98\x80", halfwidthStop = "\xEF\xBD\xA1";
  const std::tuple<std::string, std::string, int> cases[] = {
      {e + "a", e + "c", -2},
      {lead + "a", lead + "b", -1},
      {partial + "b", partial + "a", 1},
      {"x" + e, "x" + eGrave, 1},
      {e, e + "ab", -2},
      {lead, e, 0xFFFD - 0xE9},
      {"a" + grin, "a" + halfwidthStop, 0xD83D - 0xFF61},
      {e + e, e + e, 0},
      // Long shared prefixes are compared a word at a time: the first
      // difference falls at the end of a word, at the start of the next,
      // within it, and past the words in the tail.
      {"0123456a", "0123456c", -2},
      {"01234567a", "01234567c", -2},
      {"https://h/lib-10/x.jar", "https://h/lib-2/x.jar", -1},
      {std::string(16, 'q'), std::string(16, 'q') + "r", -1},
      {std::string(19, 'q') + "b", std::string(19, 'q') + "a", 1},
      {std::string(9, 'q') + grin, std::string(9, 'q') + halfwidthStop, 0xD83D - 0xFF61},
  };
  for (const auto& [a, b, expected] : cases) EXPECT_EQ(compareUtf16(a, b), expected) << a << " " << b;
}

TEST(Utf16, RoundTripAndLoneSurrogates) {
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80";
  EXPECT_EQ(fromUtf16(toUtf16(text)), text);
  EXPECT_EQ(fromUtf16(u"x\xD800y"), "x?y");
}

TEST(JavaHashCode, MatchesStringHashCode) {
  EXPECT_EQ(javaHashCode(""), 0);
  EXPECT_EQ(javaHashCode("hello"), 99162322);
  EXPECT_EQ(javaHashCode("polygenelubricants"), -2147483648);
  EXPECT_EQ(javaHashCode("a\xC3\xA9\xF0\x9F\x98\x80"
                         "b"),
            151482807);                        // ASCII around two- and four-byte forms
  EXPECT_EQ(javaHashCode("x\xFFy"), 2146964);  // a stray byte hashes as U+FFFD
  EXPECT_EQ(javaHashCode("project.build.sourceEncoding"), 1780187587);
  EXPECT_EQ(javaHashCode("abcdefg\xC3\xA9xyz"), 1814847092);  // non-ASCII in the second group of four
}

TEST(Trim, DropsControlAndSpaceOnly) {
  EXPECT_EQ(trim("  a b\t\n"), "a b");
  EXPECT_EQ(trim("\x01x\x1f"), "x");
  EXPECT_EQ(trim("\xC2\xA0x"), "\xC2\xA0x");  // NBSP is above U+0020
  EXPECT_EQ(trim("   "), "");
}

TEST(Split, DropsTrailingEmptyPieces) {
  struct Case {
    std::string_view text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"", {""}},        {"abc", {"abc"}}, {"a,b", {"a", "b"}}, {"a,,b,,", {"a", "", "b"}},
      {",a", {"", "a"}}, {",", {}},        {",,,", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.text, ','), c.pieces) << c.text;
}

TEST(Utf8Decoding, StrictRefusesAndReplacingSubstitutesMaximalSubparts) {
  struct Case {
    std::string_view bytes;
    bool valid;
    std::string_view replaced;
  };
  const Case cases[] = {
      {"plain", true, "plain"},
      {"\xC3\xA9", true, "\xC3\xA9"},
      {"a\xFF"
       "b",
       false,
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", false, "\xEF\xBF\xBD"},
      {"\xE2\x82", false, "\xEF\xBF\xBD"},                              // truncated 3-byte form: one U+FFFD
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"<a>\xC3\xA9t\xC3\xA9</a>\xC3", false, "<a>\xC3\xA9t\xC3\xA9</a>\xEF\xBF\xBD"},  // ASCII runs between
      {"\xE2\x82<", false, "\xEF\xBF\xBD<"},                              // cut short by ASCII, which is kept
      {"\xF0\x9F\x98\x80!\x80", false, "\xF0\x9F\x98\x80!\xEF\xBF\xBD"},  // four bytes, then a stray one
      // Runs longer than eight bytes, with the byte that ends each at another place in its eight.
      {"0123456789\xC3\xA9"
       "abcdefghijklm\xFFxyz",
       false,
       "0123456789\xC3\xA9"
       "abcdefghijklm\xEF\xBF\xBDxyz"},
      {"01234567\x80", false, "01234567\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeUtf8Strict(c.bytes).has_value(), c.valid);
    EXPECT_EQ(decodeUtf8Replacing(c.bytes), c.replaced);
  }
}

TEST(EscapeForMessage, ShowsEveryByteThatCouldSteerOrHide) {
  struct Case {
    std::string_view bytes;
    std::string_view shown;
  };
  const Case cases[] = {
      {"", ""},
      {"port 42 \xC3\xA9", "port 42 \xC3\xA9"},
      {"a\"b\\c", R"(a\"b\\c)"},
      {"\n\r\t", R"(\n\r\t)"},
      {"\x1B]0;title\x07\x1B[2J", R"(\u001B]0;title\u0007\u001B[2J)"},
      {std::string_view("\0\x7F", 2), R"(\u0000\u007F)"},
      {"\xC2\x9B"
       "31m",
       R"(\u009B31m)"},                             // the one-byte CSI of C1
      {"\xE2\x80\xAEtxt.exe", R"(\u202Etxt.exe)"},  // right-to-left override
      {"a\xFF\xC3", R"(a\xFF\xC3)"},                // not UTF-8
      {"\xED\xA0\x80", R"(\xED\xA0\x80)"},          // an encoded surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(escapeForMessage(c.bytes), c.shown) << c.shown;
}

// Quoted lines of a diagnostic: the line ends stay, and a caret stays under
// the character it marks.
TEST(EscapeLinesForMessage, KeepsLineEndsAndCaretsUnderWhatTheyMark) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  const Case cases[] = {
      {"a\nb\n", "a\nb\n"},
      {"error\nab\x1b"
       "cd\n   ^~",
       "error\nab\\u001Bcd\n        ^~"},
      {"a\tb\n  ^", "a\\tb\n   ^"},
      {"\x1b\n^", "\\u001B\n^"},
      {"^ not under a line", "^ not under a line"},
      {"\xC3\xA9\x07x\n  ^", "\xC3\xA9\\u0007x\n       ^"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapeLinesForMessage(c.text), c.shown) << c.shown;
}

TEST(ReadLines, EndsLinesLikeBufferedReader) {
  EXPECT_EQ(readLines(""), std::vector<std::string>{});
  EXPECT_EQ(readLines("a"), std::vector<std::string>{"a"});
  EXPECT_EQ(readLines("a\n"), std::vector<std::string>{"a"});
  EXPECT_EQ(readLines("a\r\nb\rc\n\nd"), (std::vector<std::string>{"a", "b", "c", "", "d"}));
  EXPECT_EQ(readLines("\n\n"), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(readLines("a\r"), std::vector<std::string>{"a"});
}

TEST(EqualsIgnoringAsciiCase, FoldsOnlyAsciiCapitals) {
  EXPECT_TRUE(equalsIgnoringAsciiCase("TRUE", "true"));
  EXPECT_TRUE(equalsIgnoringAsciiCase("tRuE", "true"));
  for (const char* other : {"yes", "1", "true ", " true", "", "tru", "\xC3\x9Frue"}) {
    EXPECT_FALSE(equalsIgnoringAsciiCase(other, "true")) << other;
  }
}

}  // namespace
}  // namespace platform
