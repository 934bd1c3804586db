/*
 * Compares nested values by content: each wrapper overload takes its layer apart and calls
 * `sameValue` again on what it holds, until a handle or a plain value is reached and the type's
 * own == decides. A vector of pairs of handles is thus walked by element, then by half, down to
 * the records.
 */
#pragma once
// Structural equality through handles: interned records are held by
// shared_ptr, and records that contain them compare the pointed-to values
// (the same instance in practice, but equality never relies on it).

#include <cstddef>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace dirizada::core {

// Every overload is declared before the first body, since a body must see those defined after it.
// For nested standard types, argument-dependent lookup may not search this namespace, and the
// general template would then compare handles by address.
template <class T>
bool sameValue(const T& a, const T& b);
template <class T>
bool sameValue(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b);
template <class A, class B>
bool sameValue(const std::pair<A, B>& a, const std::pair<A, B>& b);
template <class T>
bool sameValue(const std::optional<T>& a, const std::optional<T>& b);
template <class T, class A>
bool sameValue(const std::vector<T, A>& a, const std::vector<T, A>& b);
template <class... Ts>
bool sameValue(const std::tuple<Ts...>& a, const std::tuple<Ts...>& b);
template <class... Ts>
bool sameValue(const std::variant<Ts...>& a, const std::variant<Ts...>& b);

template <class T>
bool sameValue(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
  // Two null handles are equal by the first test; a null and a non-null one differ without being
  // dereferenced.
  return a == b || (a && b && *a == *b);
}

template <class A, class B>
bool sameValue(const std::pair<A, B>& a, const std::pair<A, B>& b) {
  return sameValue(a.first, b.first) && sameValue(a.second, b.second);
}

template <class T>
bool sameValue(const std::optional<T>& a, const std::optional<T>& b) {
  // Two empty optionals are equal, and contents are read only when both sides have them.
  return a.has_value() == b.has_value() && (!a || sameValue(*a, *b));
}

template <class T, class A>
bool sameValue(const std::vector<T, A>& a, const std::vector<T, A>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (!sameValue(a[index], b[index])) return false;
  }
  return true;
}

template <class... Ts>
bool sameValue(const std::tuple<Ts...>& a, const std::tuple<Ts...>& b) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) { return (sameValue(std::get<I>(a), std::get<I>(b)) && ...); }
  (std::index_sequence_for<Ts...>{});
}

template <class... Ts>
bool sameValue(const std::variant<Ts...>& a, const std::variant<Ts...>& b) {
  // Equal indexes ensure that `std::get` finds the alternative being visited; it selects by type,
  // so a variant may not list a type twice.
  if (a.index() != b.index()) return false;
  return std::visit([&b](const auto& held) { return sameValue(held, std::get<std::decay_t<decltype(held)>>(b)); }, a);
}

// The fallback, chosen when no more specialised overload matches, which includes handles to
// non-const values.
template <class T>
bool sameValue(const T& a, const T& b) {
  return a == b;
}

}  // namespace dirizada::core
