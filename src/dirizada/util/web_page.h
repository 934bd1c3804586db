#pragma once
// Reading the HTML index pages web servers generate for directories: the
// names of the entries a page links to, relative to the page's own URL.
// Links elsewhere, upwards, to the page itself or to a query or fragment of
// it are dropped. Names are returned as text only; callers that turn one into
// a path segment must refuse dot segments, separators and control characters.

#include <string>
#include <string_view>
#include <vector>

namespace dirizada::util {

class WebPage {
 public:
  /// The "href" of every "a" element in document order, entities decoded, as
  /// written (not made absolute); an "a" without one gives the empty text.
  static std::vector<std::string> listWebPageRawElements(std::string_view page);
  /// Every entry name in link order, duplicates kept; directories end in "/".
  static std::vector<std::string> listElements(std::string_view url, std::string_view page);
  /// The directory names, without their final "/".
  static std::vector<std::string> listDirectories(std::string_view url, std::string_view page);
  static std::vector<std::string> listFiles(std::string_view url, std::string_view page);

  struct Listing {
    std::vector<std::string> files;
    std::vector<std::string> directories;  // without their final "/"
  };
  /// Both of the above from one reading of the page, for callers that need both.
  static Listing listFilesAndDirectories(std::string_view url, std::string_view page);
};

}  // namespace dirizada::util
