#include "tressel/core/char_builder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/failure.h"

namespace tressel::core {

CharBuilder::CharBuilder(std::int32_t initialCapacity)
    : arr_(std::make_unique<char[]>(initialCapacity)), capacity_(initialCapacity) {}

void CharBuilder::append(char c) {
  if (length_ == capacity_) ensureLength(1);
  arr_[length_++] = c;
}

void CharBuilder::ensureLength(std::size_t n) {
  constexpr std::int64_t kMaxCapacity = std::numeric_limits<std::int32_t>::max();
  // The count is 32-bit like the JVM's arrays; a text that cannot be held is
  // refused cleanly. `n` is compared whole, before any narrowing, so that a
  // text longer than a 32-bit count is never taken for a short one.
  if (n > static_cast<std::size_t>(kMaxCapacity - length_)) {
    throw platform::Failure("java.lang.OutOfMemoryError", "Requested array size exceeds VM limit");
  }
  const std::int64_t needed = length_ + static_cast<std::int64_t>(n);
  if (needed <= capacity_) return;
  std::int64_t grown = std::max<std::int64_t>(capacity_, 1);
  while (grown < needed) grown *= 2;
  const auto newCapacity = static_cast<std::int32_t>(std::min(grown, kMaxCapacity));
  auto grownArr = std::make_unique<char[]>(newCapacity);
  std::memcpy(grownArr.get(), arr_.get(), static_cast<std::size_t>(length_));
  arr_ = std::move(grownArr);
  capacity_ = newCapacity;
}

void CharBuilder::writeOutToIfLongerThan(std::string& out, std::int32_t limit) {
  if (length_ > limit) {
    out.append(arr_.get(), static_cast<std::size_t>(length_));
    length_ = 0;
  }
}

}  // namespace tressel::core
