#pragma once
// A fresh directory under the system's temporary directory, deleted with
// everything in it when the test is done.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    for (;;) {
      path_ =
          std::filesystem::temp_directory_path() / ("brod-test-" + std::to_string(random()) + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) break;
    }
    // Tests compare it with paths the launcher canonicalises.
    path_ = std::filesystem::canonical(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // One pass, deepest entries first, each failure passed over: on Windows
    // a file still open elsewhere stays listed after its deletion, and
    // remove_all would go round it for ever.
    std::error_code ignored;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::recursive_directory_iterator walk(path_, ignored), end; !ignored && walk != end;
         walk.increment(ignored)) {
      entries.push_back(walk->path());
    }
    std::sort(entries.begin(), entries.end(), std::greater<>());
    for (const std::filesystem::path& entry : entries) std::filesystem::remove(entry, ignored);
    std::filesystem::remove(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }
  /// The path of an entry, as text.
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  /// Writes a file below the directory, creating its parent folders.
  std::filesystem::path write(std::string_view name, std::string_view content) const {
    std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    return file;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
};

/// The whole content of a file; empty when it cannot be read.
inline std::string readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
