#pragma once
// Copies the client's standard input to the socket, unframed, as it arrives.

#include <atomic>
#include <memory>

namespace platform {
class InputStream;
class OutputStream;
}  // namespace platform

namespace brod::constants {

class InputPumper {
 public:
  /// With checkAvailable, the source is polled every 1 ms and read only when
  /// bytes are ready, so a stop() is honoured within about 1 ms.
  InputPumper(std::shared_ptr<platform::InputStream> src, std::shared_ptr<platform::OutputStream> dest,
              bool checkAvailable);

  /// Runs until the input ends, the socket fails or stop() is called.
  void run();
  void stop() { running_.store(false); }
  bool running() const { return running_.load(); }

 private:
  std::shared_ptr<platform::InputStream> src_;
  std::shared_ptr<platform::OutputStream> dest_;
  bool checkAvailable_;
  std::atomic<bool> running_{true};
};

}  // namespace brod::constants
