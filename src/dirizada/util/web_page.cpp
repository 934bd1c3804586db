#include "dirizada/util/web_page.h"

#include <gumbo.h>

#include <array>
#include <memory>

namespace dirizada::util {

namespace {

constexpr std::array<std::string_view, 5> kUpwardOrSelf{"./", "../", ".", "..", "/"};

// The entry name a link target stands for, or the empty text when the link
// leads elsewhere, upwards or back to this page.
std::string entryName(std::string_view url, std::string_view target) {
  if (target.starts_with(url)) target.remove_prefix(url.size());
  if (target.starts_with(':')) target.remove_prefix(1);
  // A link to the page itself, or to a query or fragment of it (the column
  // sorting links of server listings), names no entry.
  if (target.empty() || target.starts_with('?') || target.starts_with('#')) return {};
  for (std::string_view dropped : kUpwardOrSelf) {
    if (target == dropped) return {};
  }
  const std::size_t slash = target.find('/');
  if (slash != std::string_view::npos && slash + 1 != target.size()) return {};
  return std::string(target);
}

}  // namespace

std::vector<std::string> WebPage::listWebPageRawElements(std::string_view page) {
  // Parse errors are never looked at; keeping none saves their memory.
  static const GumboOptions options = [] {
    GumboOptions quiet = kGumboDefaultOptions;
    quiet.max_errors = 0;
    return quiet;
  }();
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
      gumbo_parse_with_options(&options, page.data(), page.size()),
      [](GumboOutput* parsed) { gumbo_destroy_output(&options, parsed); });
  std::vector<std::string> targets;
  // Depth-first in document order, with an explicit stack: pages come from
  // outside and may nest arbitrarily deep.
  std::vector<const GumboNode*> pending{output->root};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    const GumboElement& element = node->v.element;
    if (element.tag == GUMBO_TAG_A) {
      const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href");
      targets.emplace_back(href ? href->value : "");
    }
    for (unsigned i = element.children.length; i > 0; --i) {
      pending.push_back(static_cast<const GumboNode*>(element.children.data[i - 1]));
    }
  }
  return targets;
}

std::vector<std::string> WebPage::listElements(std::string_view url, std::string_view page) {
  std::vector<std::string> names;
  for (const std::string& target : listWebPageRawElements(page)) {
    if (std::string name = entryName(url, target); !name.empty()) names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> WebPage::listDirectories(std::string_view url, std::string_view page) {
  std::vector<std::string> directories;
  for (std::string& name : listElements(url, page)) {
    if (name.ends_with('/')) {
      name.pop_back();
      directories.push_back(std::move(name));
    }
  }
  return directories;
}

std::vector<std::string> WebPage::listFiles(std::string_view url, std::string_view page) {
  std::vector<std::string> files;
  for (std::string& name : listElements(url, page)) {
    if (!name.ends_with('/')) files.push_back(std::move(name));
  }
  return files;
}

}  // namespace dirizada::util
