/*
 * Checks both directions of the launcher's string literals: text to a double-quoted literal, and
 * back. Texts are UTF-8, but escapes stand for UTF-16 code units, so a character outside the basic
 * plane takes two of them. Tables of cases pin the exact output, the inputs that only the reader
 * accepts, and the message of each failure; a round trip over mixed texts ties the two directions
 * together.
 */
#include "brod/launcher/escaping.h"

#include <gtest/gtest.h>

#include "platform/failure.h"

namespace brod::launcher {
namespace {

// Its UTF-16 form is a surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D give
// 0xD83D and lower ten bits 0x200 give 0xDE00.
constexpr const char* kGrinning = "\xF0\x9F\x98\x80";  // U+1F600, outside the basic plane

TEST(Escaping, LiteralizeEscapesPerCodeUnit) {
  struct Case {
    std::string text;
    bool escapeUnicode;
    std::string literal;
  };
  const Case cases[] = {
      {"", true, R"("")"},
      {"a\"\\\t\xC3\xA9", true, R"("a\"\\\t\u00e9")"},
      {"\b\f\n\r", true, R"("\b\f\n\r")"},
      {std::string("\x00\x01\x1f", 3), true, R"("\u0000\u0001\u001f")"},
      {" ~", true, R"(" ~")"},
      {"\x7f", true, R"("\u007f")"},
      {"\xEF\xBF\xBF", true, R"("\uffff")"},
      {kGrinning, true, R"("\ud83d\ude00")"},
      // Without the flag only controls, quotes and backslashes are escaped.
      {"\x7f\xC3\xA9", false, "\"\x7f\xC3\xA9\""},
      {"\x7f\t", false, "\"\x7f\\t\""},
      {std::string(kGrinning) + "\n", false, "\"" + std::string(kGrinning) + "\\n\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Escaping::literalize(c.text, c.escapeUnicode), c.literal) << c.literal;
  }
}

TEST(Escaping, UnliteralizeInvertsLiteralizeForAnyText) {
  // The text that begins with a backslash and u0041 must come back as those six characters, not as
  // "A": literalize doubles the backslash, so the reader sees an escaped backslash followed by
  // plain text.
  const std::string texts[] = {
      "",
      "plain",
      "a\"\\\t\xC3\xA9",
      "ASCII with every short escape: \b\t\n\f\r \"q\" back\\slash",
      std::string("\x00\x01\x1f\x7f", 4),
      "\xE4\xB8\xAD\xE6\x96\x87 und \xC3\xBC",
      std::string(kGrinning) + "x" + kGrinning,
      "\\u0041 is not an escape here",
      "\"quoted\"",
  };
  for (const std::string& text : texts) {
    // The reader is not told which flag wrote the literal, so it has to undo both forms.
    for (bool escapeUnicode : {true, false}) {
      EXPECT_EQ(Escaping::unliteralize(Escaping::literalize(text, escapeUnicode)), text) << text;
    }
  }
}

TEST(Escaping, UnliteralizeAcceptsWhatLiteralizeNeverWrites) {
  struct Case {
    std::string literal;
    std::string text;
  };
  const Case cases[] = {
      {R"("\u00E9")", "\xC3\xA9"},       // upper-case hex digits
      {R"("\u+0e9")", "\xC3\xA9"},       // a leading sign is part of the number
      {R"("\u-001")", "\xEF\xBF\xBF"},   // its low 16 bits: 0xffff
      {R"("a"b")", "a\"b"},              // an inner quote is taken as it stands
      {"\"\xC3\xA9\"", "\xC3\xA9"},      // raw non-ASCII
      {R"("\uD83D\uDE00")", kGrinning},  // a pair of escapes makes one character
      {R"("\ud800x")", "?x"},            // an unpaired surrogate cannot be UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(Escaping::unliteralize(c.literal), c.text) << c.literal;
}

TEST(Escaping, UnliteralizeErrors) {
  struct Case {
    std::string literal;
    std::string message;
  };
  const std::string notQuoted = "Invalid input: not a properly quoted literalized string";
  // Only one sign may lead the number, and a blank is not skipped. "ab\" passes the check for
  // quotes, as its last character is one, and fails because nothing is left after the backslash. A
  // lone quote cannot serve as both the opening and the closing one.
  const Case cases[] = {
      {R"("\u00e")", "Incomplete unicode escape"},
      {R"("\u")", "Incomplete unicode escape"},
      {R"("\u00zz")", "Invalid unicode escape: \\u00zz"},
      {R"("\u+-12")", "Invalid unicode escape: \\u+-12"},
      {R"("\u 123")", "Invalid unicode escape: \\u 123"},
      {R"("\q")", "Unknown escape sequence: \\q"},
      {R"("\U0041")", "Unknown escape sequence: \\U"},
      {R"("ab\")", "Invalid escape at end of string"},
      {"\"", notQuoted},
      {"", notQuoted},
      {"abc", notQuoted},
      {"\"abc", notQuoted},
      {"abc\"", notQuoted},
      {"\"abc\"\r", notQuoted},  // a line that ends in a carriage return
  };
  for (const Case& c : cases) {
    try {
      Escaping::unliteralize(c.literal);
      // Reached only when nothing was thrown; an exception of another type passes the handler and
      // fails the test through GoogleTest.
      ADD_FAILURE() << "no failure for " << c.literal;
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.typeName(), platform::kIllegalArgumentException) << c.literal;
      EXPECT_EQ(failure.message(), c.message) << c.literal;
    }
  }
}

TEST(Escaping, EscapeCharAppendsToTheTextBeingBuilt) {
  // The initial x must survive, which shows that each call appends. The same code unit 0xE9 is
  // then written twice, as six characters with the flag and as itself without it.
  std::u16string out = u"x";
  Escaping::escapeChar(u'\t', out, true);
  Escaping::escapeChar(u'\xE9', out, true);
  Escaping::escapeChar(u'\xE9', out, false);
  EXPECT_EQ(out, u"x\\t\\u00e9\xE9");
}

}  // namespace
}  // namespace brod::launcher
