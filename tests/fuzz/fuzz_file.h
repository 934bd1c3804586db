#pragma once
// For parsers that read a file: the input written to one file in a directory
// of this process's own.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace brod::fuzz {

/// A fresh directory for this process, made on first use and removed at exit.
inline const std::filesystem::path& scratchDirectory() {
  struct Scratch {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("brod-fuzz-" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(path); }
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Scratch scratch;
  return scratch.path;
}

/// Writes `content` to `name` in the scratch directory and gives its path.
inline std::filesystem::path writeScratchFile(std::string_view name, std::string_view content) {
  std::filesystem::path path = scratchDirectory() / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(content.data(), static_cast<std::streamsize>(content.size()));
  return path;
}

}  // namespace brod::fuzz
