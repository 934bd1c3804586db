#pragma once
// The text forms records print, in the shapes the JVM side shows them:
// "List(a, b)", "Some(x)", "None", "Map(k -> v)", "(a,b)", "true". A type
// joins in by offering a `toString()` member.

#include <concepts>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

template <class T>
std::string textOf(const T& value);

namespace detail {

template <class T>
concept HasToString = requires(const T& value) {
  { value.toString() } -> std::convertible_to<std::string>;
};

template <class Range>
std::string joinTexts(std::string_view name, const Range& items, std::string_view separator) {
  std::string text(name);
  text += '(';
  bool first = true;
  for (const auto& item : items) {
    if (!first) text += separator;
    first = false;
    text += textOf(item);
  }
  text += ')';
  return text;
}

template <class T>
struct Text {
  static std::string of(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      return value ? "true" : "false";
    } else if constexpr (std::is_arithmetic_v<T>) {
      return std::to_string(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(value));
    } else {
      static_assert(HasToString<T>, "textOf needs a toString() member or a known shape");
      return value.toString();
    }
  }
};

template <class T>
struct Text<std::optional<T>> {
  static std::string of(const std::optional<T>& value) { return value ? "Some(" + textOf(*value) + ")" : "None"; }
};

template <class T, class A>
struct Text<std::vector<T, A>> {
  static std::string of(const std::vector<T, A>& items) { return joinTexts("List", items, ", "); }
};

template <class K, class V, class C, class A>
struct Text<std::map<K, V, C, A>> {
  static std::string of(const std::map<K, V, C, A>& entries) {
    std::string text = "Map(";
    bool first = true;
    for (const auto& [key, value] : entries) {
      if (!first) text += ", ";
      first = false;
      text += textOf(key) + " -> " + textOf(value);
    }
    return text + ")";
  }
};

template <class A, class B>
struct Text<std::pair<A, B>> {
  static std::string of(const std::pair<A, B>& pair) {
    std::string text = "(";
    text += textOf(pair.first);
    text += ',';
    text += textOf(pair.second);
    text += ')';
    return text;
  }
};

template <class... Ts>
struct Text<std::tuple<Ts...>> {
  static std::string of(const std::tuple<Ts...>& tuple) {
    std::string text = "(";
    std::apply(
        [&](const auto&... items) {
          std::size_t index = 0;
          ((text += (index++ == 0 ? "" : ",") + textOf(items)), ...);
        },
        tuple);
    return text + ")";
  }
};

template <class T>
struct Text<std::shared_ptr<T>> {
  static std::string of(const std::shared_ptr<T>& handle) { return handle ? textOf(*handle) : "null"; }
};

}  // namespace detail

/// The record-style text of a value.
template <class T>
std::string textOf(const T& value) {
  return detail::Text<T>::of(value);
}

}  // namespace platform
