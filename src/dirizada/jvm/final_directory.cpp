/*
 * Picks the JVM home out of an unpacked archive by listing its root and accepting exactly one
 * visible entry, which must be a directory. The listing and checks sit inside a delayed task, so
 * the disk is read when the task runs, not when it is built.
 */
#include "dirizada/jvm/final_directory.h"

#include <vector>

#include "dirizada/jvm/jvm_cache_errors.h"

namespace dirizada::jvm {
namespace {

std::vector<std::filesystem::path> visibleEntries(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> entries;
  try {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      // A root holding "._jdk" and "jdk" therefore counts as one entry, not two.
      if (!entry.path().filename().string().starts_with('.')) entries.push_back(entry.path());
    }
  } catch (const std::filesystem::filesystem_error& error) {
    // Listing errors become the platform's input/output failure, so callers do not meet a raw
    // filesystem_error from here.
    throw platform::ioFailure("Cannot list " + directory.string() + ": " + error.code().message());
  }
  return entries;
}

std::filesystem::path homeIn(const std::string& archiveUrl, const std::filesystem::path& directory,
                             const std::string& os) {
  std::vector<std::filesystem::path> entries = visibleEntries(directory);
  if (entries.empty()) throw EmptyArchive(directory, archiveUrl);
  if (entries.size() > 1) {
    std::vector<std::string> names;
    for (const std::filesystem::path& entry : entries) names.push_back(entry.filename().string());
    throw UnexpectedContentInArchive(directory, archiveUrl, std::move(names));
  }
  std::error_code error;
  // With an error code the check returns false instead of throwing, so an entry that cannot be
  // examined is reported as no directory.
  if (!std::filesystem::is_directory(entries.front(), error)) throw NoDirectoryFoundInArchive(directory, archiveUrl);
  std::filesystem::path home = entries.front();
  // A "darwin" archive without this bundle layout falls through to the plain directory.
  if (os == "darwin" && std::filesystem::is_directory(home / "Contents" / "Home", error)) {
    return home / "Contents" / "Home";
  }
  return home;
}

}  // namespace

util::Task<std::filesystem::path> finalDirectory(std::string archiveUrl, std::filesystem::path directory,
                                                 std::string os) {
  // The lambda owns its strings and path, because it runs after this call has returned.
  return util::Task<std::filesystem::path>::delay([archiveUrl = std::move(archiveUrl), directory = std::move(directory),
                                                   os = std::move(os)] { return homeIn(archiveUrl, directory, os); });
}

}  // namespace dirizada::jvm
