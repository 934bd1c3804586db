#pragma once
// A regular file read as a platform::InputStream.

#include <filesystem>
#include <fstream>

#include "platform/byte_stream.h"

namespace dirizada::cache {

class FileInputStream : public platform::InputStream {
 public:
  /// Throws an input/output Failure when the file cannot be opened.
  explicit FileInputStream(const std::filesystem::path& path);
  std::size_t available() override { return 0; }
  std::ptrdiff_t read(char* buffer, std::size_t size) override;

 private:
  std::filesystem::path path_;
  std::ifstream in_;
};

}  // namespace dirizada::cache
