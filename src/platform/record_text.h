/*
 * Turns values into display text by choosing a specialization of detail::Text from the value's
 * type at compile time. textOf() is the way in, and the container, pair, variant and pointer
 * shapes call it again for what they hold, so nested values are printed recursively. Types without
 * a specialization of their own fall to the primary template. recordText() sets finished field
 * texts in the same bracketed form as the lists.
 */
#pragma once
// The text forms records print, in the shapes the JVM side shows them:
// "List(a, b)", "Set(a, b)", "Some(x)", "None", "Map(k -> v)", "(a,b)",
// "true", a path as its text, one of several alternatives as the one held.
// A type joins in by offering a `toString()` member.

#include <concepts>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// Declared ahead of the templates in detail that call it, since its definition needs them in turn.
// For standard types, argument-dependent lookup would not find it in this namespace.
template <class T>
std::string textOf(const T& value);

namespace detail {

template <class T>
concept HasToString = requires(const T& value) {
  { value.toString() } -> std::convertible_to<std::string>;
};

// Items appear in the range's own order, and an empty range still gets its brackets: "List()".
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
    // Tested before the numbers because bool is arithmetic too, and std::to_string would print
    // true as "1".
    if constexpr (std::is_same_v<T, bool>) {
      return value ? "true" : "false";
    } else if constexpr (std::is_arithmetic_v<T>) {
      // A char also lands here and prints as its numeric code.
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
  // Nesting stays visible: an optional holding an empty optional prints "Some(None)".
  static std::string of(const std::optional<T>& value) { return value ? "Some(" + textOf(*value) + ")" : "None"; }
};

template <class T, class A>
struct Text<std::vector<T, A>> {
  static std::string of(const std::vector<T, A>& items) { return joinTexts("List", items, ", "); }
};

template <class T, class C, class A>
struct Text<std::set<T, C, A>> {
  static std::string of(const std::set<T, C, A>& items) { return joinTexts("Set", items, ", "); }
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

// The comma has no space after it, unlike in lists and maps: 1 and true give "(1,true)".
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
          // The fold runs left to right, so `index` is 0 only for the first item, which gets no
          // comma. An empty tuple prints "()".
          std::size_t index = 0;
          ((text += (index++ == 0 ? "" : ",") + textOf(items)), ...);
        },
        tuple);
    return text + ")";
  }
};

// A path offers string() but no toString(), so the primary template would refuse it.
template <>
struct Text<std::filesystem::path> {
  static std::string of(const std::filesystem::path& path) { return path.string(); }
};

template <class... Ts>
struct Text<std::variant<Ts...>> {
  static std::string of(const std::variant<Ts...>& value) {
    // The text does not tell which alternative is held. A variant left valueless by an exception
    // makes std::visit throw.
    return std::visit([](const auto& held) { return textOf(held); }, value);
  }
};

template <class T>
struct Text<std::shared_ptr<T>> {
  // Prints the object pointed to, not its address.
  static std::string of(const std::shared_ptr<T>& handle) { return handle ? textOf(*handle) : "null"; }
};

}  // namespace detail

/// The record-style text of a value.
template <class T>
std::string textOf(const T& value) {
  return detail::Text<T>::of(value);
}

/// "Name(" + the fields' texts separated by ", " + ")".
inline std::string recordText(std::string_view name, const std::vector<std::string>& fields) {
  // The fields are already texts, and textOf() returns strings unchanged, without quotes.
  return detail::joinTexts(name, fields, ", ");
}

/// An optional function-valued field: "Some(<function1>)" when it is set,
/// else "None".
template <class Function>
std::string functionText(const Function& function) {
  // Only tests whether the function is set; it is not called.
  return function ? "Some(<function1>)" : "None";
}

}  // namespace platform
