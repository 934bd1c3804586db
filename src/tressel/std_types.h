#pragma once
// The standard value types that the registry reads and writes and that C++
// has no type of its own for. Each is written as a JSON string.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tressel {

/// A 128-bit UUID; its text is the usual 8-4-4-4-12 lower-case hex form.
struct Uuid {
  std::uint64_t mostSigBits = 0;
  std::uint64_t leastSigBits = 0;

  /// Parses the 8-4-4-4-12 hex form (either case); fails on anything else.
  static Uuid fromString(std::string_view text);
  std::string toString() const;
  bool operator==(const Uuid&) const = default;
};

/// An integer of any size, kept as its canonical decimal text.
struct BigInt {
  /// Accepts an optional sign and decimal digits; leading zeros are dropped.
  static BigInt fromString(std::string_view text);
  const std::string& toString() const { return text; }
  bool operator==(const BigInt&) const = default;
  std::string text;
};

/// A decimal of any size and precision, kept as its decimal text: an optional
/// sign, digits with an optional fraction, and an optional exponent.
struct BigDecimal {
  static BigDecimal fromString(std::string_view text);
  const std::string& toString() const { return text; }
  bool operator==(const BigDecimal&) const = default;
  std::string text;
};

/// An interned name.
struct Symbol {
  std::string name;
  bool operator==(const Symbol&) const = default;
};

/// A length of time: finite in nanoseconds, or infinite either way, or undefined.
struct Duration {
  enum class Kind { kFinite, kInf, kMinusInf, kUndefined };
  Kind kind = Kind::kFinite;
  std::chrono::nanoseconds length{0};

  /// "inf", "-inf", "undef", or the number of nanoseconds.
  static Duration fromString(std::string_view text);
  std::string toString() const;
  bool operator==(const Duration&) const = default;
};

}  // namespace tressel
