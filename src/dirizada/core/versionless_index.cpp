/*
 * Open-addressing table over the numbered entries: a lookup finds a dependency's slot by its hash
 * and its fields apart from the version, and an unknown dependency takes the next number there.
 */
#include "dirizada/core/versionless_index.h"

#include <cassert>

namespace dirizada::core {

namespace {

constexpr std::size_t kFirstSlots = 16;

}  // namespace

VersionlessIndex::VersionlessIndex() : slots_(kFirstSlots, kEmpty) {}

std::pair<std::size_t, bool> VersionlessIndex::add(const Dependency& dependency) {
  // Keeps at least half the slots empty, so every probe ends: the ninth entry makes 18 > 16 and
  // doubles the table. Growing must precede taking the slot reference below, which it would
  // invalidate.
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  const std::size_t hash = dependency.hashButVersion();
  std::uint32_t& slot = slots_[slotOf(dependency, hash)];
  if (slot != kEmpty) return {slot, false};
  assert(entries_.size() < kEmpty);
  slot = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(Entry{&dependency, hash});
  return {slot, true};
}

void VersionlessIndex::grow() {
  slots_.assign(slots_.size() * 2, kEmpty);
  const std::size_t mask = slots_.size() - 1;
  // The numbered dependencies are distinct: each takes the first empty slot.
  for (std::size_t number = 0; number < entries_.size(); ++number) {
    std::size_t at = home(entries_[number].hashButVersion);
    while (slots_[at & mask] != kEmpty) ++at;
    slots_[at & mask] = static_cast<std::uint32_t>(number);
  }
}

}  // namespace dirizada::core
