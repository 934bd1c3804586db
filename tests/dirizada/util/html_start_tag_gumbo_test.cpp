// The start-tag reader against gumbo, the HTML parser listings were read
// with before it: every "a" tag of many made-up pages must give the same href.

#include <gtest/gtest.h>
#include <gumbo.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dirizada/util/html_anchor_scan.h"
#include "dirizada/util/html_start_tag.h"

namespace dirizada::util {
namespace {

std::string gumboHref(std::string_view tag) {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
      gumbo_parse_with_options(&options, tag.data(), tag.size()),
      [](GumboOutput* parsed) { gumbo_destroy_output(&kGumboDefaultOptions, parsed); });
  std::vector<const GumboNode*> pending{output->root};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& element = node->v.element;
    if (element.tag == GUMBO_TAG_A) {
      const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href");
      return href ? href->value : "";
    }
    for (unsigned i = 0; i < element.children.length; ++i) {
      pending.push_back(static_cast<const GumboNode*>(element.children.data[i]));
    }
  }
  return "";
}

// gumbo adds up a numeric reference's digits in an int, which overflows past
// eight digits (the standard reads any such number as U+FFFD, as ours does).
bool hasLongNumericReference(std::string_view tag) {
  for (std::size_t at = tag.find("&#"); at != std::string_view::npos; at = tag.find("&#", at + 2)) {
    std::size_t end = at + 2;
    const bool hex = end < tag.size() && (tag[end] == 'x' || tag[end] == 'X');
    if (hex) ++end;
    const std::size_t digits = end;
    while (end < tag.size() && (hex ? std::isxdigit(static_cast<unsigned char>(tag[end]))
                                    : std::isdigit(static_cast<unsigned char>(tag[end])))) {
      ++end;
    }
    if (end - digits > 7) return true;
  }
  return false;
}

TEST(HtmlStartTagAgainstGumbo, HrefsOfMadeUpTags) {
  // Pieces that steer the tokenizer; a page is a random string of them.
  const std::vector<std::string> pieces = {"<a",
                                           "<A",
                                           " ",
                                           "\t",
                                           "\n",
                                           "\r",
                                           "\r\n",
                                           "/",
                                           ">",
                                           "=",
                                           "\"",
                                           "'",
                                           "href",
                                           "HREF",
                                           "hre",
                                           "f",
                                           "title",
                                           "x",
                                           "1",
                                           "-",
                                           "?",
                                           ";",
                                           "&",
                                           "#",
                                           "x",
                                           "&amp",
                                           "&amp;",
                                           "&not",
                                           "&notin",
                                           "&lt",
                                           "&AElig",
                                           "&#",
                                           "&#x",
                                           "41",
                                           "9f",
                                           "80",
                                           "0",
                                           "d800",
                                           "110000",
                                           "99999999999",
                                           "&#128;",
                                           "&#x81;",
                                           std::string(1, '\0'),
                                           "\xFF",
                                           "\xC3\xA9",
                                           "\xE2\x82",
                                           "&NotNestedGreaterGreater;",
                                           "<",
                                           "<!--",
                                           "-->",
                                           "<b>"};
  std::mt19937 random(45);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1), length(1, 24);
  int compared = 0, mismatches = 0;
  for (int page = 0; page < 20000 && mismatches < 20; ++page) {
    std::string text = "<a ";
    for (std::size_t n = length(random); n > 0; --n) text += pieces[piece(random)];
    text += ">";
    for (std::string_view tag : anchorStartTags(text)) {
      if (hasLongNumericReference(tag)) continue;
      ++compared;
      const std::string ours = startTagAttribute(tag, "href").value_or("");
      const std::string theirs = gumboHref(tag);
      if (ours != theirs) {
        ++mismatches;
        ADD_FAILURE() << "tag [" << tag << "]: ours [" << ours << "], gumbo [" << theirs << "]";
      }
    }
  }
  EXPECT_GT(compared, 10000);
}

}  // namespace
}  // namespace dirizada::util
