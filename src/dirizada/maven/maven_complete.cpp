/*
 * Picks directory names out of a listing in one pass over views of the text, copying just the
 * pieces it keeps.
 */
#include "dirizada/maven/maven_complete.h"

namespace dirizada::maven {

std::vector<std::string> MavenComplete::split0(std::string_view text, char separator, std::string_view prefix) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    const std::string_view piece = text.substr(0, end);
    if (piece.starts_with(prefix) && piece.ends_with('/')) names.emplace_back(piece.substr(0, piece.size() - 1));
    if (end == std::string_view::npos) break;
    // A trailing separator leaves the text empty, which ends the loop.
    text.remove_prefix(end + 1);
  }
  return names;
}

}  // namespace dirizada::maven
