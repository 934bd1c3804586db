#pragma once
// A duration setting: a whole number of nanoseconds that fits in 64 bits, or
// positive infinity, negative infinity or the undefined duration.

#include <cstdint>
#include <string>
#include <string_view>

#include "dirizada/util/either.h"

namespace dirizada::cache {

struct Duration {
  enum class Kind { Finite, PlusInf, MinusInf, Undefined };
  Kind kind = Kind::Finite;
  std::int64_t nanos = 0;

  static Duration ofNanos(std::int64_t value) { return {Kind::Finite, value}; }
  static Duration ofMillis(std::int64_t value) { return {Kind::Finite, value * 1000000}; }
  bool isFinite() const { return kind == Kind::Finite; }
  bool operator==(const Duration&) const = default;
  /// "Duration.Inf", "Duration.MinusInf", "Duration.Undefined", or nanoseconds and " ns".
  std::string toString() const;

  /// The settings grammar: "0", "Inf"/"PlusInf"/"+Inf"/"Duration.Inf",
  /// "MinusInf"/"-Inf"/"Duration.MinusInf", "Duration.Undefined", or a number
  /// and a unit word ("10min", "1 h", "2days", "1.5s"); white space anywhere
  /// is ignored. Anything else gives "format error " and the text.
  static util::Either<std::string, Duration> parse(std::string_view text);
};

}  // namespace dirizada::cache
