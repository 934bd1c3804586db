#pragma once

#include <memory>
#include <string>

#include "brod/client/lock/lock.h"

namespace brod::client::lock {

/// The lock pair of one daemon directory.
struct Locks {
  std::shared_ptr<Lock> launcherLock;
  std::shared_ptr<Lock> daemonLock;

  /// The file locks "<dir>/launcherLock" and "<dir>/daemonLock" (plain
  /// concatenation), creating both files when absent.
  static Locks files(const std::string& daemonDir);
};

}  // namespace brod::client::lock
