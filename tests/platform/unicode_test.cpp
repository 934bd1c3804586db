#include "platform/unicode.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unicode/uvernum.h>

#include "platform/dynamic_library.h"

namespace platform {
namespace {

TEST(UnicodeClasses, FollowGeneralCategoriesPerUnit) {
  struct Case {
    char16_t unit;
    bool letter;
    bool digit;
    int value;
  };
  const Case cases[] = {
      {u'a', true, false, -1},
      {u'Z', true, false, -1},
      {u'\u03B2', true, false, -1},  // Greek beta
      {u'\u02B0', true, false, -1},  // Lm
      {u'\u01C5', true, false, -1},  // Lt
      {u'\u4E2D', true, false, -1},  // Lo
      {u'A', true, false, -1},
      {u'z', true, false, -1},
      {u'@', false, false, -1},  // the neighbours of the ASCII letters and digits
      {u'[', false, false, -1},
      {u'`', false, false, -1},
      {u'{', false, false, -1},
      {u'/', false, false, -1},
      {u':', false, false, -1},
      {u'0', false, true, 0},
      {u'7', false, true, 7},
      {u'9', false, true, 9},
      {u'\u0663', false, true, 3},    // Arabic-Indic three
      {u'\uFF19', false, true, 9},    // fullwidth nine
      {u'\u00B2', false, false, -1},  // superscript two is No
      {u'\u2167', false, false, -1},  // Roman numeral is Nl
      {u'.', false, false, -1},
      {u'~', false, false, -1},
      {u' ', false, false, -1},
      {u'\u0301', false, false, -1},                      // combining mark
      {static_cast<char16_t>(0xD835), false, false, -1},  // a lone surrogate unit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.unit));
    EXPECT_EQ(isLetter(c.unit), c.letter);
    EXPECT_EQ(isDigit(c.unit), c.digit);
    EXPECT_EQ(isLetterOrDigit(c.unit), c.letter || c.digit);
    EXPECT_EQ(digitValue(c.unit), c.value);
  }
}

TEST(UnicodeCase, LowerCasingIsLanguageNeutralAndMayGrow) {
  EXPECT_EQ(toLowerCaseRoot(u"RC1-Final"), u"rc1-final");
  EXPECT_EQ(toLowerCaseRoot(u"I"), u"i");  // never a dotless i
  EXPECT_EQ(toLowerCaseRoot(u"\u0130"), u"i\u0307");
  EXPECT_EQ(toLowerCaseRoot(u""), u"");
  const std::u16string longText(40, u'\u0130');
  EXPECT_EQ(toLowerCaseRoot(longText).size(), 80u);
}

TEST(UnicodeCase, CompareToIgnoreCaseFoldsDifferingPairs) {
  EXPECT_EQ(compareToIgnoreCase("foo", "FOO"), 0);
  EXPECT_LT(compareToIgnoreCase("bar", "foo"), 0);
  EXPECT_GT(compareToIgnoreCase("foo", "Bar"), 0);
  EXPECT_LT(compareToIgnoreCase("ab", "abc"), 0);
  // Units 32 apart that are no letters stay apart.
  EXPECT_NE(compareToIgnoreCase("@", "`"), 0);
  EXPECT_NE(compareToIgnoreCase("[", "{"), 0);
  EXPECT_EQ(compareToIgnoreCase("\xCE\xB2", "\xCE\x92"), 0);  // beta against capital beta
  // U+0131 dotless i upper-cases to I, so it matches i once folded.
  EXPECT_EQ(compareToIgnoreCase("\xC4\xB1", "i"), 0);
}

// ASCII is answered without ICU, so a run that sees nothing else never maps
// it. Each test runs in a process of its own, so this one starts without it.
TEST(UnicodeLibrary, IcuIsLoadedWhenAUnitBeyondAsciiFirstNeedsIt) {
  const auto loaded = [] {
    return dlopen("libicuuc.so." BROD_EXPANDED_TEXT(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_NOLOAD) != nullptr;
  };
  EXPECT_TRUE(isLetter(u'q'));
  EXPECT_EQ(digitValue(u'4'), 4);
  EXPECT_EQ(compareToIgnoreCase("Final", "fINAL"), 0);
  EXPECT_EQ(toUpperCaseRoot(u"rc"), u"RC");
  EXPECT_FALSE(loaded());
  EXPECT_TRUE(isLetter(u'\u00E9'));
  EXPECT_TRUE(loaded());
}

}  // namespace
}  // namespace platform
