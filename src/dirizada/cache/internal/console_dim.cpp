/*
 * Answers size queries from one packed atomic word. A reader whose word still carries the current
 * resize count returns it without locking; the others queue on the lock, and the first of them
 * measures and stores the new word for the rest.
 */
#include "dirizada/cache/internal/console_dim.h"

#include <algorithm>

#include "dirizada/cache/internal/terminal.h"
#include "platform/terminal.h"

namespace dirizada::cache::internal {
namespace {

// Zero is kept free for "nothing measured" by storing the count plus one: count 0 with 80 by 24
// gives 1 << 32 | 80 << 16 | 24. Sizes are clamped so that none spills into its neighbour's bits.
std::uint64_t pack(std::uint64_t generation, std::pair<int, int> dims) {
  const auto field = [](int value) { return static_cast<std::uint64_t>(std::clamp(value, 0, 0xFFFF)); };
  return ((generation + 1) & 0xFFFFFFFFu) << 32 | field(dims.first) << 16 | field(dims.second);
}

bool measuredAt(std::uint64_t snapshot, std::uint64_t generation) {
  return snapshot != 0 && (snapshot >> 32) == ((generation + 1) & 0xFFFFFFFFu);
}

std::pair<int, int> unpack(std::uint64_t snapshot) {
  return {static_cast<int>(snapshot >> 16 & 0xFFFF), static_cast<int>(snapshot & 0xFFFF)};
}

}  // namespace

ConsoleDim::ConsoleDim(Measure measure) : measure_(std::move(measure)) {}

ConsoleDim& ConsoleDim::get() {
  static ConsoleDim* shared = new ConsoleDim(Terminal::consoleDims);
  return *shared;
}

int ConsoleDim::width() { return get().dims().first; }

std::pair<int, int> ConsoleDim::dims() {
  const std::uint64_t seen = snapshot_.load(std::memory_order_acquire);
  if (measuredAt(seen, platform::windowResizeCount())) return unpack(seen);
  std::lock_guard guard(lock_);
  // Watching starts before the count is read, so resizes during the first measurement are counted.
  if (!initialized_) setup();
  // A resize during the measurement moves the count past the one stored
  // here, so the next reader measures again.
  const std::uint64_t generation = platform::windowResizeCount();
  // Another thread may have measured while this one waited for the lock.
  const std::uint64_t current = snapshot_.load(std::memory_order_acquire);
  if (measuredAt(current, generation)) return unpack(current);
  const std::uint64_t fresh = pack(generation, measure_());
  snapshot_.store(fresh, std::memory_order_release);
  return unpack(fresh);
}

void ConsoleDim::setup() {
  platform::watchWindowResizes();
  initialized_ = true;
}

}  // namespace dirizada::cache::internal
