#pragma once
// A growable character buffer that writers fill directly: a writer that knows
// how much it will write reserves once with ensureLength() and then stores into
// data() at length(), advancing with advance().

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tressel::core {

class CharBuilder {
 public:
  explicit CharBuilder(std::int32_t initialCapacity = 32);

  /// Appends one character, doubling the capacity when full.
  void append(char c);
  /// Makes room for `n` more characters by doubling the capacity as often as
  /// needed; refuses a total beyond a 32-bit count with an OutOfMemoryError.
  void ensureLength(std::size_t n);
  /// Counts `n` characters stored directly at data() + length().
  void advance(std::int32_t n) { length_ += n; }
  /// Hands the pending text to `out` and empties the buffer when more than
  /// `limit` characters are pending.
  void writeOutToIfLongerThan(std::string& out, std::int32_t limit);

  char* data() { return arr_.get(); }
  std::int32_t length() const { return length_; }
  std::int32_t capacity() const { return capacity_; }

 private:
  std::unique_ptr<char[]> arr_;
  std::int32_t capacity_;
  std::int32_t length_ = 0;
};

}  // namespace tressel::core
