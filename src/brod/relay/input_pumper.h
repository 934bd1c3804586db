#pragma once
// Copies the client's standard input to the socket, unframed, as it arrives.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {
class InputStream;
class OutputStream;
}  // namespace platform

namespace brod::relay {

class InputPumper {
 public:
  /// With checkAvailable, the source is polled every 1 ms and read only when
  /// bytes are ready; a stop() wakes a pump that is pausing between polls.
  InputPumper(std::shared_ptr<platform::InputStream> src, std::shared_ptr<platform::OutputStream> dest,
              bool checkAvailable);

  /// Runs until the input ends, the socket fails or stop() is called.
  void run();
  void stop();
  bool running() const { return running_.load(); }

 private:
  /// Waits 1 ms, or less when stop() comes first.
  void pause();

  std::shared_ptr<platform::InputStream> src_;
  std::shared_ptr<platform::OutputStream> dest_;
  bool checkAvailable_;
  std::atomic<bool> running_{true};
  std::mutex mutex_;
  std::condition_variable stopped_;
};

}  // namespace brod::relay
