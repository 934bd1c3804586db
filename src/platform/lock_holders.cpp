/*
 * Keeps one process-wide map from file to holder behind a mutex; an entry means the file is held.
 * Waiting threads sleep on a condition variable until a release erases their file's entry.
 */
#include "platform/lock_holders.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace platform::lock_holders {
namespace {

struct HolderTable {
  std::mutex mutex;
  std::condition_variable released;
  std::map<FileKey, const void*> holders;
};

// Never destroyed: a lock may be released while the process exits.
HolderTable& holderTable() {
  static HolderTable* table = new HolderTable();
  return *table;
}

}  // namespace

void acquire(FileKey file, const void* holder) {
  HolderTable& table = holderTable();
  std::unique_lock guard(table.mutex);
  table.released.wait(guard, [&] { return table.holders.count(file) == 0; });
  table.holders[file] = holder;
}

bool tryAcquire(FileKey file, const void* holder) {
  HolderTable& table = holderTable();
  std::lock_guard guard(table.mutex);
  // An existing entry is left alone, so a second attempt by the same holder also gives false.
  return table.holders.emplace(file, holder).second;
}

void release(FileKey file) {
  HolderTable& table = holderTable();
  {
    std::lock_guard guard(table.mutex);
    table.holders.erase(file);
  }
  // Waiters for all files share one condition variable, so waking just one could pick a waiter for
  // another file and leave the right one asleep.
  table.released.notify_all();
}

}  // namespace platform::lock_holders
