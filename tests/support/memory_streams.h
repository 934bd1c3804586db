#pragma once
// In-memory standard streams for tests of the relay.

#include <mutex>
#include <string>

#include "platform/byte_stream.h"
#include "platform/failure.h"

namespace testing_support {

/// Collects what is written; thread-safe. Can be told to fail every write.
class MemoryOutputStream : public platform::OutputStream {
 public:
  void write(const char* data, std::size_t size) override {
    std::lock_guard guard(mutex_);
    if (failing_) throw platform::ioFailure("Broken pipe");
    content_.append(data, size);
  }
  void flush() override {}
  using platform::OutputStream::write;

  std::string content() const {
    std::lock_guard guard(mutex_);
    return content_;
  }
  void setFailing(bool failing) {
    std::lock_guard guard(mutex_);
    failing_ = failing;
  }

 private:
  mutable std::mutex mutex_;
  std::string content_;
  bool failing_ = false;
};

/// Standard input whose bytes the test adds over time; it never ends, like a
/// terminal nobody types into.
class MemoryInputStream : public platform::InputStream {
 public:
  explicit MemoryInputStream(std::string initial = {}) : pending_(std::move(initial)) {}
  std::size_t available() override {
    std::lock_guard guard(mutex_);
    return pending_.size();
  }
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    std::lock_guard guard(mutex_);
    std::size_t count = std::min(size, pending_.size());
    pending_.copy(buffer, count);
    pending_.erase(0, count);
    return static_cast<std::ptrdiff_t>(count);
  }
  void add(const std::string& bytes) {
    std::lock_guard guard(mutex_);
    pending_ += bytes;
  }

 private:
  std::mutex mutex_;
  std::string pending_;
};

}  // namespace testing_support
