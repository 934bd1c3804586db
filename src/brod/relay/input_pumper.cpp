/*
 * Copies bytes from an input stream to an output stream until the input ends, a write fails or
 * stop() is called.
 */
#include "brod/relay/input_pumper.h"

#include <chrono>
#include <exception>

#include "platform/byte_stream.h"
#include "platform/failure.h"

namespace brod::relay {

InputPumper::InputPumper(std::shared_ptr<platform::InputStream> src, std::shared_ptr<platform::OutputStream> dest,
                         bool checkAvailable)
    : src_(std::move(src)), dest_(std::move(dest)), checkAvailable_(checkAvailable) {}

void InputPumper::stop() {
  {
    // Cleared under the mutex so that the change cannot fall between pause()'s check and its wait,
    // where the notification would be missed.
    std::lock_guard lock(mutex_);
    running_.store(false);
  }
  stopped_.notify_all();
}

void InputPumper::pause() {
  std::unique_lock lock(mutex_);
  // Waits at most 1 ms, less when stop() wakes it.
  stopped_.wait_for(lock, std::chrono::milliseconds(1), [this] { return !running(); });
}

void InputPumper::run() {
  char buffer[1024];
  while (running()) {
    // Polling first keeps the loop out of a blocking read, in which it could not notice stop().
    if (checkAvailable_ && src_->available() == 0) {
      pause();
      continue;
    }
    std::ptrdiff_t count;
    try {
      count = src_->read(buffer, sizeof buffer);
    } catch (const std::exception&) {
      count = -1;  // unreadable input counts as its end
    }
    if (count < 0) {
      stop();
    } else if (count == 0) {
      pause();
    } else {
      try {
        dest_->write(buffer, static_cast<std::size_t>(count));
        dest_->flush();
      } catch (const platform::Failure&) {
        stop();  // the connection is closed
      }
    }
  }
}

}  // namespace brod::relay
