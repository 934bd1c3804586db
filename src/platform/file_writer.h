#pragma once
// A file written through one handle, opened without following a symbolic
// link at its own name: for files in shared directories, where someone could
// plant a link at the name to have the bytes written elsewhere.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/byte_stream.h"

namespace platform {

class FileWriter final : public OutputStream {
 public:
  enum class Mode { Truncate, Append };

  /// Opens `path` for writing, creating it when absent, and truncating it or
  /// writing at its end. A symbolic link at the path, or anything but a
  /// regular file, is refused; every failure is an IoFailure naming the path.
  FileWriter(const std::filesystem::path& path, Mode mode);
  ~FileWriter() override;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  /// Writes all bytes, or throws an IoFailure naming the path and the
  /// system's reason ("No space left on device").
  void write(const char* data, std::size_t size) override;
  void flush() override {}
  using OutputStream::write;
  /// Closes the file, throwing as `write` for an error that surfaces only
  /// now. Closing twice does nothing.
  void close();

 private:
  std::filesystem::path path_;
  std::intptr_t handle_;  // a descriptor, or a HANDLE on Windows
};

}  // namespace platform
