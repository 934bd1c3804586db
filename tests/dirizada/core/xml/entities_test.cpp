/*
 * Checks the step that turns named HTML references into numeric ones, so that an XML parser
 * without those names can read the text. substituteEntities covers a whole text, entityIdx finds
 * the next reference, and Entities::mapFast translates a single one. References outside the known
 * set, including XML's own such as &amp;, come through unchanged.
 */
#include "dirizada/core/xml/entities.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"

namespace dirizada::core::xml {
namespace {

struct RewriteCase {
  std::string input;
  std::string expected;
};

class SubstituteEntitiesTest : public testing::TestWithParam<RewriteCase> {};

TEST_P(SubstituteEntitiesTest, RewritesKnownReferencesOnly) {
  const RewriteCase& c = GetParam();
  // nullopt means that nothing had to change, so the input itself is the result in that case.
  const std::optional<std::string> rewritten = substituteEntities(c.input);
  EXPECT_EQ(rewritten.value_or(c.input), c.expected) << c.input;
}

// A name is known only in its exact case, and names with digits such as &frac12; stay as they are.
// A stray ampersand or an unfinished &nbsp does not hide the complete reference after it.
// Comments, CDATA and attribute values are rewritten as well, since the text is not parsed. A
// leading byte order mark is removed even when no reference follows, but one later in the text is
// kept.
INSTANTIATE_TEST_SUITE_P(Texts, SubstituteEntitiesTest,
                         testing::Values(RewriteCase{"&lt;a&nbsp;b&gt;", "&lt;a&#160;b&gt;"},
                                         RewriteCase{"caf&eacute;", "caf&#233;"}, RewriteCase{"&Eacute;", "&#201;"},
                                         RewriteCase{"&yuml;&AElig;", "&#255;&#198;"},
                                         RewriteCase{"&hellip;", "&hellip;"}, RewriteCase{"&NBSP;", "&NBSP;"},
                                         RewriteCase{"&frac12;", "&frac12;"}, RewriteCase{"&sup2;", "&sup2;"},
                                         RewriteCase{"&&nbsp;", "&&#160;"}, RewriteCase{"&nbsp&nbsp;", "&nbsp&#160;"},
                                         RewriteCase{"&amp;&copy;&amp;x", "&amp;&#169;&amp;x"},
                                         RewriteCase{"<!-- &copy; --><![CDATA[&reg;]]><a b='&deg;'/>",
                                                     "<!-- &#169; --><![CDATA[&#174;]]><a b='&#176;'/>"},
                                         RewriteCase{"\xEF\xBB\xBF<a>&times;</a>", "<a>&#215;</a>"},
                                         RewriteCase{"\xEF\xBB\xBF<a/>", "<a/>"}, RewriteCase{"\xEF\xBB\xBF", ""},
                                         RewriteCase{"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"}),
                         testing_support::IndexedName{[](const RewriteCase& c) { return c.input; }});

TEST(SubstituteEntities, LeavesTextWithoutKnownReferenceUntouched) {
  for (const char* text :
       {"&#160;", "&#xE9;", "a & b", "a &b c", "&;", "ends with &", "", "AT&T", "&nbsp", "&lt;a&amp;b&gt;"}) {
    // Checks for nullopt rather than for an equal text, so handing back an unchanged copy would
    // fail.
    EXPECT_FALSE(substituteEntities(text).has_value()) << text;
  }
}

TEST(EntityIdx, FindsLetterOnlyReferencesFromTheStart) {
  // The pair is the start and one past the end: in x&amp;y the ampersand is at 1 and the semicolon
  // at 5, which gives {1, 6}.
  EXPECT_EQ(entityIdx("x&amp;y", 0), (std::pair<std::size_t, std::size_t>{1, 6}));
  // The search starts at the given index, so from 1 the first reference is already behind it and
  // the one at 3 is found.
  EXPECT_EQ(entityIdx("&a;&b;", 1), (std::pair<std::size_t, std::size_t>{3, 6}));
  EXPECT_EQ(entityIdx("&a1;", 0), std::nullopt);
  EXPECT_EQ(entityIdx("&abc", 0), std::nullopt);
  EXPECT_EQ(entityIdx("&a;", 3), std::nullopt);
}

TEST(Entities, MapFastIsExactAndCaseSensitive) {
  // The argument is the whole reference with its ampersand and semicolon; whatever is not in the
  // table comes back as it was.
  EXPECT_EQ(Entities::mapFast("&nbsp;"), "&#160;");
  EXPECT_EQ(Entities::mapFast("&iquest;"), "&#191;");
  EXPECT_EQ(Entities::mapFast("&eacute;"), "&#233;");
  EXPECT_EQ(Entities::mapFast("&Eacute;"), "&#201;");
  EXPECT_EQ(Entities::mapFast("&amp;"), "&amp;");
  EXPECT_EQ(Entities::mapFast("&nbsp"), "&nbsp");
}

}  // namespace
}  // namespace dirizada::core::xml
