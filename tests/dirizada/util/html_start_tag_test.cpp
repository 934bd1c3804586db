#include "dirizada/util/html_start_tag.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dirizada::util {
namespace {

TEST(HtmlStartTag, AttributeSyntax) {
  const struct {
    std::string_view tag;
    std::optional<std::string> href;
  } cases[] = {
      {"<a href=\"x\">", "x"},
      {"<a HREF='x y'>", "x y"},
      {"<a href=x/>", "x/"},  // an unquoted value takes the slash
      {"<a href = x >", "x"},
      {"<a/href=x>", "x"},
      {"<a\thref\n=\fx>", "x"},
      {"<a href>", ""},
      {"<a href=>", ""},
      {"<a name=n>", std::nullopt},
      {"<a hreff=x>", std::nullopt},
      {"<a data-href=x>", std::nullopt},
      {"<a =href=x>", std::nullopt},            // "=href" is the name
      {"<a title=\"href=x\">", std::nullopt},   // inside another value
      {"<a title='a'href=x>", "x"},             // no space needed after a quote
      {"<a href=first href=second>", "first"},  // the first one counts
      {"<a title=t title=u href=h>", "h"},
      {"<a href=\"a\r\nb\rc\">", "a\nb\nc"},
      {std::string_view("<a href=\"x\0y\">", 14), "x\xEF\xBF\xBDy"},
      {"<a href=\"\xC3\xA9\xFF\">", "\xC3\xA9\xEF\xBF\xBD"},  // ill-formed UTF-8 reads as U+FFFD
      {"<a href=\"x>y\">", "x>y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag));
    EXPECT_EQ(startTagAttribute(c.tag, "href"), c.href);
  }
}

TEST(HtmlStartTag, CharacterReferencesInValues) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"&amp;", "&"},
      {"&amp", "&"},         // a legacy name needs no ";"
      {"&ampx", "&ampx"},    // but is no reference before a letter,
      {"&amp=1", "&amp=1"},  // nor before "="
      {"?a=1&copy=2", "?a=1&copy=2"},
      {"&amp-", "&-"},
      {"&notin;", "\xE2\x88\x89"},
      {"&notit;", "&notit;"},
      {"&unknown;", "&unknown;"},
      {"&", "&"},
      {"& x", "& x"},
      {"&NotNestedGreaterGreater;", "\xE2\xAA\xA2\xCC\xB8"},  // two code points
      {"&#65;&#x42;&#X43", "ABC"},
      {"&#;&#x;&#xg", "&#;&#x;&#xg"},
      {"&#0;", "\xEF\xBF\xBD"},
      {"&#xD800;", "\xEF\xBF\xBD"},
      {"&#x110000;", "\xEF\xBF\xBD"},
      {"&#99999999999999999999;", "\xEF\xBF\xBD"},
      {"&#x80;&#x9F;&#x81;", "\xE2\x82\xAC\xC5\xB8\xC2\x81"},  // windows-1252's characters for C1 controls
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [value, decoded] : cases) {
    SCOPED_TRACE(std::string(value));
    EXPECT_EQ(startTagAttribute("<a href=\"" + std::string(value) + "\">", "href"), std::string(decoded));
  }
}

}  // namespace
}  // namespace dirizada::util
