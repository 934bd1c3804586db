#include "brod/relay/proxy_stream.h"

#include <exception>
#include <string>
#include <string_view>

#include "platform/byte_stream.h"

namespace brod::relay {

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

std::size_t ProxyStream::payloadLength(int header) {
  if (header == kEnd) return 1;
  if (header == kHeartbeat) return 0;
  return static_cast<std::size_t>(header < 128 ? header : 256 - header);
}

bool ProxyStream::Pumper::nextFrameReady() {
  std::string_view ready = src_->peekReady(1);
  if (ready.empty()) return false;
  std::size_t frame = 1 + payloadLength(static_cast<unsigned char>(ready.front()));
  return src_->peekReady(frame).size() >= frame;
}

void ProxyStream::Pumper::run() {
  // Complete chunks for one stream, not yet written. It grows as output
  // comes and keeps its room after each write: reserving all of it up front
  // would cost a short run's heap a break extension and its trim.
  std::string gathered;
  platform::OutputStream* gatheredTarget = nullptr;
  auto writeGathered = [&] {
    if (gathered.empty()) return;
    writeChunk(*gatheredTarget, gathered.data(), gathered.size());
    gathered.clear();
  };
  try {
    for (;;) {
      if (!gathered.empty() && (gathered.size() > kMaxGathered - kMaxStderrChunk || !nextFrameReady())) {
        writeGathered();
      }
      int header = src_->readByte();
      if (header < 0) break;
      if (header == kEnd) {
        writeGathered();
        exitCode_ = src_->readByte();
        exitCodeSet_.store(true, std::memory_order_release);
        break;
      }
      if (header == kHeartbeat) continue;
      platform::OutputStream* target = header < 128 ? destOut_.get() : destErr_.get();
      if (target != gatheredTarget) {
        writeGathered();
        gatheredTarget = target;
      }
      std::size_t length = payloadLength(header);
      std::size_t start = gathered.size();
      gathered.resize(start + length);
      std::size_t received = 0;
      while (received < length) {
        std::ptrdiff_t count = src_->read(gathered.data() + start + received, length - received);
        if (count < 0) break;
        received += static_cast<std::size_t>(count);
      }
      // A chunk cut by the end of the stream is dropped; the next read meets the end.
      if (received < length) gathered.resize(start);
    }
  } catch (const std::exception&) {
    // A failed connection ends the relay like its end does.
  }
  writeGathered();
  std::lock_guard guard(synchronizer_);
  for (auto* stream : {destOut_.get(), destErr_.get()}) {
    try {
      stream->flush();
    } catch (const std::exception&) {
    }
  }
}

}  // namespace brod::relay
