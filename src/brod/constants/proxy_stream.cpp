#include "brod/constants/proxy_stream.h"

#include <exception>

#include "platform/byte_stream.h"

namespace brod::constants {

ProxyStream::Pumper::Pumper(std::shared_ptr<platform::BufferedInputStream> src,
                            std::shared_ptr<platform::OutputStream> destOut,
                            std::shared_ptr<platform::OutputStream> destErr)
    : src_(std::move(src)), destOut_(std::move(destOut)), destErr_(std::move(destErr)) {}

void ProxyStream::Pumper::writeChunk(platform::OutputStream& target, const char* data, std::size_t size) {
  std::lock_guard guard(synchronizer_);
  try {
    target.write(data, size);
    target.flush();
  } catch (const std::exception&) {
    // A standard stream whose reader has gone must not stop the relay.
  }
}

void ProxyStream::Pumper::run() {
  char buffer[1024];
  try {
    for (;;) {
      int header = src_->readByte();
      if (header < 0) break;
      if (header == kEnd) {
        exitCode_ = src_->readByte();
        exitCodeSet_.store(true, std::memory_order_release);
        break;
      }
      if (header == kHeartbeat) continue;
      int signedHeader = header < 128 ? header : header - 256;
      platform::OutputStream& target = signedHeader < 0 ? *destErr_ : *destOut_;
      std::size_t length = static_cast<std::size_t>(signedHeader < 0 ? -signedHeader : signedHeader);
      std::size_t received = 0;
      while (received < length) {
        std::ptrdiff_t count = src_->read(buffer + received, length - received);
        if (count < 0) break;
        received += static_cast<std::size_t>(count);
      }
      // A chunk cut by the end of the stream is dropped; the next read meets the end.
      if (received == length) writeChunk(target, buffer, length);
    }
  } catch (const std::exception&) {
    // A failed connection ends the relay like its end does.
  }
  std::lock_guard guard(synchronizer_);
  for (auto* stream : {destOut_.get(), destErr_.get()}) {
    try {
      stream->flush();
    } catch (const std::exception&) {
    }
  }
}

}  // namespace brod::constants
