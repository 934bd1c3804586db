#pragma once
// A list of expectation messages, newest first. Items are shared between
// lists and compared by identity; lists never change once built.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dirizada/core/shaded/quickfold/internal/lazy.h"

namespace dirizada::core::shaded::quickfold::internal {

class Msgs {
 public:
  using Item = std::shared_ptr<const Lazy>;

  Msgs() = default;
  explicit Msgs(std::vector<Item> value) : value_(std::move(value)) {}

  /// The shared empty list.
  static const Msgs& empty();
  /// A one-item list whose text `calc` produces on first use.
  static Msgs fromFunction(std::function<std::string()> calc);

  /// Newest first.
  const std::vector<Item>& value() const { return value_; }
  bool isEmpty() const { return value_.empty(); }
  /// The items of this list followed by those of `right`.
  Msgs operator+(const Msgs& right) const;
  /// The texts oldest first, duplicates dropped: one text alone, otherwise
  /// "(a | b)"; "()" for none.
  std::string render() const;
  std::string toString() const { return render(); }

  bool operator==(const Msgs& other) const = default;

 private:
  std::vector<Item> value_;
};

}  // namespace dirizada::core::shaded::quickfold::internal
