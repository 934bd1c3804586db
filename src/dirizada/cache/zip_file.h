#pragma once
// A zip archive (a jar) opened to read single entries by name.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace dirizada::cache {

class ZipFile {
 public:
  /// Lists the archive's entries, names taken as UTF-8. Throws
  /// ArchiverException when the file is no readable zip archive.
  explicit ZipFile(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }
  bool contains(std::string_view name) const { return names_.find(name) != names_.end(); }
  /// The whole content of the entry; throws ArchiverException when it is
  /// missing or cannot be read.
  std::string read(std::string_view name) const;

 private:
  std::filesystem::path path_;
  std::set<std::string, std::less<>> names_;
};

}  // namespace dirizada::cache
