#pragma once
// Short-lived helper threads with small stacks. A helper that only copies
// bytes needs a few KiB of stack, and the C library otherwise reserves and
// maps 8 MiB for each thread a launcher run starts.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {

inline constexpr std::size_t kHelperThreadStackBytes = 256 * 1024;

/// A joinable thread named before its body runs. Unlike std::thread, one
/// still joinable when destroyed is joined, never terminating the process.
class Thread {
 public:
  Thread() noexcept;
  /// Runs `body` on a new thread of `stackBytes` named `name`; throws
  /// std::system_error when the thread cannot be created.
  static Thread start(std::string name, std::function<void()> body, std::size_t stackBytes = kHelperThreadStackBytes);

  Thread(Thread&&) noexcept;
  Thread& operator=(Thread&&) noexcept;
  ~Thread();

  bool joinable() const { return handle_ != nullptr; }
  /// Waits for the body to end; does nothing when not joinable.
  void join();

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

/// Makes every thread allocate from the main allocator arena: a short-lived
/// thread then costs no heap reservation of its own on its first allocation.
void useSingleAllocatorArena();

}  // namespace platform
