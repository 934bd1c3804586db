#pragma once
// The framed stream from the daemon to the client. Each frame starts with one
// header byte H (0-255): 0 ends the command and is followed by the exit-code
// byte; 1-126 carry H bytes of standard output; 127 is a heartbeat; 128-255
// carry 256-H bytes (1-128) of standard error.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {
class BufferedInputStream;
class OutputStream;
}  // namespace platform

namespace brod::relay {

struct ProxyStream {
  static constexpr int kEnd = 0;
  static constexpr int kHeartbeat = 127;
  static constexpr int kMaxStdoutChunk = 126;
  static constexpr int kMaxStderrChunk = 128;
  /// The most bytes of consecutive chunks written to a stream at once.
  static constexpr std::size_t kMaxGathered = 64 * 1024;

  /// The bytes after a frame's header byte.
  static std::size_t payloadLength(int header);

  /// Decodes frames into the two standard streams until the exit code, the end
  /// of the stream or a read failure. Failing writes to the standard streams
  /// are ignored, so the exit code still arrives. Chunks for one stream that
  /// arrive together are written together: a chunk waits only while the next
  /// frame is already received whole and goes to the same stream, so output
  /// is never held back waiting for the daemon and the order of writes across
  /// the two streams is the order of the frames.
  class Pumper {
   public:
    Pumper(std::shared_ptr<platform::BufferedInputStream> src, std::shared_ptr<platform::OutputStream> destOut,
           std::shared_ptr<platform::OutputStream> destErr);

    void run();
    /// True once the exit-code frame was read; exitCode() is then valid.
    bool exitCodeSet() const { return exitCodeSet_.load(std::memory_order_acquire); }
    /// The received code, or -1 when the stream ended right after the 0 header.
    std::int32_t exitCode() const { return exitCode_; }

   private:
    void writeChunk(platform::OutputStream& target, const char* data, std::size_t size);
    /// Whether the whole next frame can be read without waiting.
    bool nextFrameReady();

    std::shared_ptr<platform::BufferedInputStream> src_;
    std::shared_ptr<platform::OutputStream> destOut_;
    std::shared_ptr<platform::OutputStream> destErr_;
    std::mutex synchronizer_;
    std::int32_t exitCode_ = 0;
    std::atomic<bool> exitCodeSet_{false};
  };
};

}  // namespace brod::relay
