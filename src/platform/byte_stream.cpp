#include "platform/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace platform {

BufferedInputStream::BufferedInputStream(std::shared_ptr<InputStream> source, std::size_t capacity)
    : source_(std::move(source)), buffer_(std::make_unique_for_overwrite<char[]>(capacity)), capacity_(capacity) {}

std::size_t BufferedInputStream::available() { return (limit_ - position_) + source_->available(); }

std::ptrdiff_t BufferedInputStream::read(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  if (position_ == limit_) {
    // A request as large as the buffer gains nothing from copying through it.
    if (size >= capacity_) return source_->read(buffer, size);
    std::ptrdiff_t filled = source_->read(buffer_.get(), capacity_);
    if (filled <= 0) return filled;
    position_ = 0;
    limit_ = static_cast<std::size_t>(filled);
  }
  std::size_t count = std::min(size, limit_ - position_);
  std::memcpy(buffer, buffer_.get() + position_, count);
  position_ += count;
  return static_cast<std::ptrdiff_t>(count);
}

int BufferedInputStream::readByte() {
  char byte;
  if (read(&byte, 1) <= 0) return -1;
  return static_cast<unsigned char>(byte);
}

std::string_view BufferedInputStream::peekReady(std::size_t wanted) {
  if (limit_ - position_ < wanted) {
    std::size_t ready = source_->available();
    if (ready > 0) {
      // Move what is left to the front, so a wanted run shorter than the
      // buffer always fits.
      std::memmove(buffer_.get(), buffer_.get() + position_, limit_ - position_);
      limit_ -= position_;
      position_ = 0;
      std::size_t room = capacity_ - limit_;
      if (room > 0) {
        std::ptrdiff_t filled = source_->read(buffer_.get() + limit_, std::min(ready, room));
        if (filled > 0) limit_ += static_cast<std::size_t>(filled);
      }
    }
  }
  return {buffer_.get() + position_, limit_ - position_};
}

BufferedOutputStream::BufferedOutputStream(std::shared_ptr<OutputStream> sink, std::size_t capacity)
    : sink_(std::move(sink)), capacity_(capacity) {
  buffer_.reserve(capacity);
}

void BufferedOutputStream::write(const char* data, std::size_t size) {
  if (buffer_.size() + size > capacity_) {
    flush();
    if (size >= capacity_) {
      sink_->write(data, size);
      return;
    }
  }
  buffer_.append(data, size);
}

void BufferedOutputStream::flush() {
  if (!buffer_.empty()) {
    // Emptied whether or not the write succeeds: a failed write must not be
    // retried with stale bytes. The buffer itself is kept for the next bytes.
    struct Empty {
      std::string& buffer;
      ~Empty() { buffer.clear(); }
    } empty{buffer_};
    sink_->write(buffer_.data(), buffer_.size());
  }
  sink_->flush();
}

std::shared_ptr<InputStream> standardInput() {
  static auto stream = std::make_shared<FdInputStream>(0);
  return stream;
}

std::shared_ptr<OutputStream> standardOutput() {
  static auto stream = std::make_shared<FdOutputStream>(1);
  return stream;
}

std::shared_ptr<OutputStream> standardError() {
  static auto stream = std::make_shared<FdOutputStream>(2);
  return stream;
}

}  // namespace platform
