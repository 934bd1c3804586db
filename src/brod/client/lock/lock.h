#pragma once
// The two kinds of lock a client run uses: one that serialises clients of a
// daemon directory, and one whose holder is the serving daemon.

#include <memory>
#include <string>

namespace brod::client::lock {

/// A lock that is held; close() releases it.
class Locked {
 public:
  virtual ~Locked() = default;
  virtual void close() = 0;
};

class Lock {
 public:
  virtual ~Lock() = default;
  /// Waits without a time limit until the lock is ours.
  virtual std::unique_ptr<Locked> lock() = 0;
  /// True when nobody holds the lock (it is taken and released at once); never waits.
  virtual bool probe() = 0;
  /// The text form used in log lines.
  virtual std::string toString() const = 0;
};

/// Runs `work` while holding `lock`, releasing it on every path.
template <typename Work>
auto withLock(Lock& lock, Work&& work) {
  std::unique_ptr<Locked> held = lock.lock();
  struct Release {
    Locked& held;
    ~Release() { held.close(); }
  } release{*held};
  return work();
}

}  // namespace brod::client::lock
