/*
 * Builds a daemon directory's launcher and daemon locks as file locks; their files are opened
 * during the call, because the FileLock constructor does so.
 */
#include "brod/client/lock/locks.h"

#include "brod/client/lock/file_lock.h"
#include "brod/constants/out_files.h"

namespace brod::client::lock {

Locks Locks::files(const std::string& daemonDir) {
  using brod::constants::DaemonFiles;
  return Locks{std::make_shared<FileLock>(daemonDir + "/" + std::string(DaemonFiles::launcherLock)),
               std::make_shared<FileLock>(daemonDir + "/" + std::string(DaemonFiles::daemonLock))};
}

}  // namespace brod::client::lock
