#pragma once
// A process fact that a module carrying its own copy of this layer (the
// resolver module) takes from its host once, instead of finding it out
// itself. The first adoption wins: a process's working directory, executable
// and environment do not change while this program runs.

#include <atomic>
#include <utility>

namespace platform {

template <class T>
class Adopted {
 public:
  void adopt(T value) {
    const T* fresh = new T(std::move(value));
    const T* none = nullptr;
    if (!value_.compare_exchange_strong(none, fresh)) delete fresh;
  }
  /// The adopted value, or null when there is none.
  const T* get() const { return value_.load(std::memory_order_acquire); }

 private:
  // Never freed: any thread may read it until the process exits.
  std::atomic<const T*> value_{nullptr};
};

}  // namespace platform
