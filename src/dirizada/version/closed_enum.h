#pragma once
// The base of a type whose values are a fixed set of named instances (the
// JVM's enumerations and case objects): each instance carries its position
// and its name, which give its equality, its text form and its hash.

#include <concepts>
#include <cstddef>
#include <functional>
#include <string_view>

namespace dirizada::version {

/// `Derived` keeps the instances of different types apart.
template <class Derived>
class ClosedEnum {
 public:
  /// The instance's name.
  constexpr std::string_view toString() const { return name_; }
  std::size_t hash() const { return std::hash<std::string_view>{}(name_); }
  constexpr bool operator==(const ClosedEnum& other) const { return ordinal_ == other.ordinal_; }

 protected:
  constexpr ClosedEnum(int ordinal, std::string_view name) : ordinal_(ordinal), name_(name) {}
  /// The instance's position among the instances, from 0.
  constexpr int ordinal() const { return ordinal_; }

 private:
  int ordinal_;
  std::string_view name_;
};

}  // namespace dirizada::version

template <class T>
requires std::derived_from<T, dirizada::version::ClosedEnum<T>>
struct std::hash<T> {
  std::size_t operator()(const T& value) const { return value.hash(); }
};
