#include "platform/unicode.h"

#include <gtest/gtest.h>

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

TEST(UnicodeCase, FullMappingsCoverEveryPlaneAndTheFinalSigma) {
  const std::pair<std::u16string_view, std::u16string_view> lower[] = {
      {u"\u039F\u0394\u039F\u03A3", u"\u03BF\u03B4\u03BF\u03C2"},  // a word ending in sigma
      {u"\u03A3\u039F", u"\u03C3\u03BF"},                          // a word starting with it
      {u"\u03A3", u"\u03C3"},                                      // sigma alone
      {u"\u0391\u03A3 \u0391", u"\u03B1\u03C2 \u03B1"},            // before a space
      {u"\u0391\u03A3\u0301", u"\u03B1\u03C2\u0301"},              // an accent is ignored after it
      {u"\u0391\u0301\u03A3", u"\u03B1\u0301\u03C2"},              // and before it
      {u"\u0391\u03A3\u0301\u0391", u"\u03B1\u03C3\u0301\u03B1"},  // inside a word
      {u"\U00010400", u"\U00010428"},                              // Deseret, beyond the BMP
      {u"\xD801x", u"\xD801x"},                                    // a lone surrogate stays
  };
  for (const auto& [text, expected] : lower) EXPECT_EQ(toLowerCaseRoot(text), expected);
  const std::pair<std::u16string_view, std::u16string_view> upper[] = {
      {u"stra\u00DFe", u"STRASSE"},       {u"\uFB03", u"FFI"},  // a ligature
      {u"\u0390", u"\u0399\u0308\u0301"},                       // one unit uppers to three
      {u"\U00010428", u"\U00010400"},     {u"\u03C2", u"\u03A3"},
  };
  for (const auto& [text, expected] : upper) EXPECT_EQ(toUpperCaseRoot(text), expected);
}

}  // namespace
}  // namespace platform
