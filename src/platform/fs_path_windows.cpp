/*
 * Supplies the Windows path syntax. parse() writes both kinds of slash as a backslash and
 * collapses runs, and rootLength() and isAbsoluteRoot() rely on that form. parse() itself calls
 * rootLength() to learn whether a trailing separator belongs to the root.
 */
#include "platform/fs_path_syntax.h"

namespace platform::path_syntax {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool startsWithDrive(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

bool isNetworkPath(std::string_view parsed) { return parsed.size() >= 2 && parsed[0] == '\\' && parsed[1] == '\\'; }

}  // namespace

char separator() { return '\\'; }

std::string parse(std::string_view text) {
  std::string parsed;
  parsed.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = isSeparator(text[i]) ? '\\' : text[i];
    // "\\server" stays a network path; other runs become one separator.
    if (c == '\\' && !parsed.empty() && parsed.back() == '\\' && !(i == 1 && parsed.size() == 1)) continue;
    parsed += c;
  }
  // "C:\" is all root (3 of 3) and keeps its separator; "C:\a\" has 5 characters and loses the
  // last.
  if (parsed.size() > rootLength(parsed) && parsed.back() == '\\') parsed.pop_back();
  return parsed;
}

std::size_t rootLength(std::string_view parsed) {
  if (startsWithDrive(parsed)) return parsed.size() >= 3 && parsed[2] == '\\' ? 3 : 2;
  if (isNetworkPath(parsed)) {
    // "\\server\share\": the server and share names are the root.
    std::size_t end = parsed.find('\\', 2);
    if (end != std::string_view::npos) end = parsed.find('\\', end + 1);
    // In "\\srv\share\a" the separators found are at 5 and 11, so the root has 12 characters.
    // Without a separator after the share, the whole text is root.
    return end == std::string_view::npos ? parsed.size() : end + 1;
  }
  return !parsed.empty() && parsed.front() == '\\' ? 1 : 0;
}

bool isAbsoluteRoot(std::string_view root) { return (root.size() == 3 && root[1] == ':') || isNetworkPath(root); }

std::string uriPath(std::string_view absolute) {
  std::string path(absolute);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // "file:///C:/a" for a drive, "file://server/share/a" for a network path.
  return isNetworkPath(absolute) ? path.substr(2) : "/" + path;
}

std::string pathOfUriPath(std::string_view uriPath) {
  // Only a slash before a drive is dropped; "/a" stays as it is.
  const bool drive = uriPath.starts_with('/') && startsWithDrive(uriPath.substr(1));
  return std::string(drive ? uriPath.substr(1) : uriPath);
}

}  // namespace platform::path_syntax
