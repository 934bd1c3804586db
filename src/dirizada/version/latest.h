#pragma once
// The selectors "latest.stable", "latest.release" and "latest.integration":
// a dependency asking for the newest version of a kind instead of naming one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dirizada::version {

class Latest {
 public:
  static const Latest Stable;
  static const Latest Release;
  static const Latest Integration;

  /// The selector whose `asString` equals the text exactly, else none.
  static std::optional<Latest> apply(std::string_view text);

  std::string_view name() const;
  /// Stable 0, Release 1, Integration 2: the higher one wins a merge.
  int order() const { return static_cast<int>(kind_); }
  /// "latest." + name.
  std::string asString() const;
  /// -1, 0 or 1 by order.
  int compare(const Latest& other) const { return (order() > other.order()) - (order() < other.order()); }
  /// "Stable", "Release" or "Integration".
  std::string_view toString() const;
  std::size_t hash() const;
  bool operator==(const Latest&) const = default;

 private:
  enum class Kind { Stable, Release, Integration };
  constexpr explicit Latest(Kind kind) : kind_(kind) {}
  Kind kind_;
};

inline constexpr Latest Latest::Stable{Kind::Stable};
inline constexpr Latest Latest::Release{Kind::Release};
inline constexpr Latest Latest::Integration{Kind::Integration};

}  // namespace dirizada::version

template <>
struct std::hash<dirizada::version::Latest> {
  std::size_t operator()(const dirizada::version::Latest& latest) const { return latest.hash(); }
};
