/*
 * Keeps named texts behind one mutex, along with the seeds they started from and the names written
 * through set(). A call that names an entry takes the lock, loads the user-account seeds if the
 * name is one of them, and only then touches the maps. The reading calls report to InputTrace
 * before they lock. Comparing the current value with its seed separates user-set entries from
 * defaults, and snapshot() and restore() carry that distinction into another store.
 */
#include "platform/properties.h"

#include <mutex>
#include <set>

#include "platform/input_trace.h"
#include "platform/system_info.h"

namespace platform {

namespace {

bool isUserAccountEntry(std::string_view name) { return name == "user.home" || name == "user.name"; }

}  // namespace

struct Properties::State {
  mutable std::mutex mutex;
  std::map<std::string, std::string, std::less<>> entries;
  std::map<std::string, std::string, std::less<>> seeded;
  // Each name here also has an entry: set() adds both, remove() erases both and restore() rebuilds
  // both.
  std::set<std::string, std::less<>> setByUser;
  // The user-account seeds cost a name-service look-up that a warm launcher
  // run never needs, so they join the store when first touched. Called with
  // the mutex held.
  bool userAccountSeeded = false;
  void seedUserAccount() {
    if (userAccountSeeded) return;
    userAccountSeeded = true;
    for (auto& [name, value] : userAccountProperties()) {
      // Copied here first, because the next line moves the value away.
      entries.insert_or_assign(name, value);
      seeded.insert_or_assign(name, std::move(value));
    }
  }
  void seedUserAccountFor(std::string_view name) {
    if (isUserAccountEntry(name)) seedUserAccount();
  }
  // set() seeds a user-account entry before replacing it, so its seed is here.
  bool isUserSet(const std::string& name, const std::string& value) const {
    // With a seed of ":" for "path.separator", setting ":" again does not count as user-set, while
    // ";" does. A name without a seed counts whatever its value.
    if (!setByUser.contains(name)) return false;
    auto seed = seeded.find(name);
    return seed == seeded.end() || seed->second != value;
  }
};

Properties::Properties() : state_(std::make_unique<State>()) {
  state_->entries = standardProperties();
  state_->seeded = state_->entries;
}

Properties::~Properties() = default;

Properties& Properties::process() {
  // Never destroyed: pool threads may read it while the process exits.
  static Properties* store = new Properties();
  return *store;
}

std::optional<std::string> Properties::get(std::string_view name) const {
  InputTrace::noteProperty(name);
  std::lock_guard lock(state_->mutex);
  state_->seedUserAccountFor(name);
  auto found = state_->entries.find(name);
  if (found == state_->entries.end()) return std::nullopt;
  // Returns a copy made under the lock, so a later set() or remove() cannot disturb the caller.
  return found->second;
}

std::string Properties::getOr(std::string_view name, std::string_view fallback) const {
  return get(name).value_or(std::string(fallback));
}

char pathListSeparator() {
  const std::string separator = Properties::process().getOr("path.separator", ":");
  return separator.empty() ? ':' : separator.front();
}

void Properties::set(std::string_view name, std::string_view value) {
  std::lock_guard lock(state_->mutex);
  // Seeding after the write would replace the caller's value with the account's.
  state_->seedUserAccountFor(name);
  state_->entries.insert_or_assign(std::string(name), std::string(value));
  state_->setByUser.emplace(name);
}

void Properties::remove(std::string_view name) {
  std::lock_guard lock(state_->mutex);
  // Seeding comes first, or a later get() would bring the removed entry back. The seed itself
  // stays in `seeded`, so setting the same value again still counts as a default.
  state_->seedUserAccountFor(name);
  if (auto found = state_->entries.find(name); found != state_->entries.end()) {
    state_->entries.erase(found);
  }
  if (auto found = state_->setByUser.find(name); found != state_->setByUser.end()) {
    state_->setByUser.erase(found);
  }
}

std::map<std::string, std::string> Properties::all() const {
  InputTrace::noteEverything();
  std::lock_guard lock(state_->mutex);
  state_->seedUserAccount();
  return {state_->entries.begin(), state_->entries.end()};
}

std::map<std::string, std::string> Properties::userSet() const {
  InputTrace::noteEverything();
  std::lock_guard lock(state_->mutex);
  std::map<std::string, std::string> result;
  // No seeding is needed: a user-account name gets into this set only after its seed was loaded or
  // a snapshot restored.
  for (const auto& name : state_->setByUser) {
    auto entry = state_->entries.find(name);
    if (entry != state_->entries.end() && state_->isUserSet(name, entry->second)) {
      result.emplace(entry->first, entry->second);
    }
  }
  return result;
}

std::map<std::string, Properties::Entry> Properties::snapshot() const {
  InputTrace::noteEverything();
  std::lock_guard lock(state_->mutex);
  state_->seedUserAccount();
  std::map<std::string, Entry> result;
  for (const auto& [name, value] : state_->entries) result.emplace(name, Entry{value, state_->isUserSet(name, value)});
  return result;
}

void Properties::restore(const std::map<std::string, Entry>& entries) {
  std::lock_guard lock(state_->mutex);
  state_->entries.clear();
  state_->seeded.clear();
  state_->setByUser.clear();
  // Stops a later read from laying this process's own account values over the snapshot's.
  state_->userAccountSeeded = true;
  for (const auto& [name, entry] : entries) {
    state_->entries.emplace(name, entry.value);
    if (entry.userSet) {
      // Gets no seed, so the entry stays user-set even if set() later gives it the default value.
      state_->setByUser.insert(name);
    } else {
      state_->seeded.emplace(name, entry.value);
    }
  }
}

}  // namespace platform
