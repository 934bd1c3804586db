/*
 * Supplies the POSIX path syntax, where "/" is both the separator and the one possible root, and
 * URI paths need no rewriting.
 */
#include "platform/fs_path_syntax.h"

namespace platform::path_syntax {

char separator() { return '/'; }

std::string parse(std::string_view text) {
  // Most texts are in their parsed form already.
  if (text.find("//") == std::string_view::npos && (text.size() <= 1 || text.back() != '/')) return std::string(text);
  std::string parsed;
  parsed.reserve(text.size());
  for (char c : text) {
    // "//a//b/" becomes "/a/b/" here, and the step below drops the last "/".
    if (c == '/' && !parsed.empty() && parsed.back() == '/') continue;
    parsed += c;
  }
  if (parsed.size() > 1 && parsed.back() == '/') parsed.pop_back();
  return parsed;
}

std::size_t rootLength(std::string_view parsed) { return !parsed.empty() && parsed.front() == '/' ? 1 : 0; }

// FsPath asks only after finding a root.
bool isAbsoluteRoot(std::string_view) { return true; }

std::string uriPath(std::string_view absolute) { return std::string(absolute); }

std::string pathOfUriPath(std::string_view uriPath) { return std::string(uriPath); }

}  // namespace platform::path_syntax
