#include "dirizada/util/web_page.h"

#include <array>

#include "dirizada/util/html_anchor_scan.h"
#include "dirizada/util/html_start_tag.h"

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
  std::vector<std::string> targets;
  for (std::string_view tag : anchorStartTags(page)) targets.push_back(startTagAttribute(tag, "href").value_or(""));
  return targets;
}

std::vector<std::string> WebPage::listElements(std::string_view url, std::string_view page) {
  std::vector<std::string> names;
  for (const std::string& target : listWebPageRawElements(page)) {
    if (std::string name = entryName(url, target); !name.empty()) names.push_back(std::move(name));
  }
  return names;
}

WebPage::Listing WebPage::listFilesAndDirectories(std::string_view url, std::string_view page) {
  Listing listing;
  for (std::string& name : listElements(url, page)) {
    if (name.ends_with('/')) {
      name.pop_back();
      listing.directories.push_back(std::move(name));
    } else {
      listing.files.push_back(std::move(name));
    }
  }
  return listing;
}

std::vector<std::string> WebPage::listDirectories(std::string_view url, std::string_view page) {
  return listFilesAndDirectories(url, page).directories;
}

std::vector<std::string> WebPage::listFiles(std::string_view url, std::string_view page) {
  return listFilesAndDirectories(url, page).files;
}

}  // namespace dirizada::util
