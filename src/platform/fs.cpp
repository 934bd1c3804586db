// The file operations that need nothing of the operating system beyond what
// std::filesystem and the other operations of fs.h give.

#include "platform/fs.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/text.h"

namespace platform {

std::string readUtf8File(const std::filesystem::path& path) {
  std::optional<std::string> text = decodeUtf8Strict(readFile(path));
  if (!text) throw ioFailure(path.string() + ": Input is not valid UTF-8");
  return *text;
}

void createDirectories(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) throw ioFailure(path.string() + ": " + error.message());
}

void deleteRecursively(const std::filesystem::path& path) {
  // remove_all looks at each entry without following links, so a link inside
  // the tree is removed as a link and its target is left alone.
  std::error_code error;
  std::filesystem::remove_all(path, error);
  if (error) throw ioFailure(path.string() + ": " + error.message());
}

void deleteTreeSkippingFailures(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return;
  std::vector<std::string> entries;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
    std::filesystem::recursive_directory_iterator walk(path, error), end;
    for (; !error && walk != end; walk.increment(error)) entries.push_back(walk->path().string());
    if (error) throw ioFailure(path.string() + ": " + error.message());
  }
  // In descending order an entry comes before the folder holding it.
  std::sort(entries.begin(), entries.end(), std::greater<>());
  for (const std::string& entry : entries) std::filesystem::remove(entry, error);
  std::filesystem::remove(path, error);
}

}  // namespace platform
