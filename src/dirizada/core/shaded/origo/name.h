#pragma once
// The name of a grammar rule: its own expectation message and what it pushes
// onto a failed run's stack.

#include <string>

namespace dirizada::core::shaded::origo {

/// A value that describes a piece of grammar source.
struct SourceValue {
  virtual ~SourceValue() = default;
  virtual std::string toString() const = 0;
};

struct Name final : SourceValue {
  explicit Name(std::string value) : value(std::move(value)) {}

  std::string value;

  bool operator==(const Name& other) const { return value == other.value; }
  /// "Name(" + value + ")".
  std::string toString() const override;
};

}  // namespace dirizada::core::shaded::origo
