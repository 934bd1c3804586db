#pragma once
// The one writer of a logger's progress output: each write call lands whole
// (calls from several threads never mix), and the bytes reach the stream
// only at flush, so a redraw reaches the terminal as one piece.

#include <memory>
#include <mutex>

#include "platform/byte_stream.h"

namespace dirizada::cache::loggers {

class TextWriter final : public platform::OutputStream {
 public:
  explicit TextWriter(std::shared_ptr<platform::OutputStream> target) : buffered_(std::move(target), kCapacity) {}
  /// A writer over the process's standard error.
  static std::shared_ptr<TextWriter> standardError();

  void write(const char* data, std::size_t size) override;
  void flush() override;
  using platform::OutputStream::write;

 private:
  // Past this much, writes go through without waiting for flush.
  static constexpr std::size_t kCapacity = 64 * 1024;

  std::mutex mutex_;
  platform::BufferedOutputStream buffered_;
};

}  // namespace dirizada::cache::loggers
