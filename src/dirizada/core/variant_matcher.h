#pragma once
// A requirement on the value of one variant attribute, as module metadata
// writes it: "api", "runtime", an exact value, a suffix, a minimum version, or
// a ranked list of alternatives. A match carries a score so that selectors can
// prefer the variant that met an earlier alternative.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirizada/version/version.h"

namespace dirizada::core {

class VariantMatcher {
 public:
  enum class Kind { Api, Runtime, Equals, EndsWith, MinimumVersion, AnyOf };

  /// Matches "api" and any value ending in "-api".
  static const VariantMatcher& Api();
  /// Matches "runtime" and any value ending in "-runtime".
  static const VariantMatcher& Runtime();
  static VariantMatcher Equals(std::string value);
  static VariantMatcher EndsWith(std::string suffix);
  /// Matches values whose version is not earlier than `minimumVersion`.
  static VariantMatcher MinimumVersion(version::Version minimumVersion);
  /// Matches when one alternative does; the first alternative scores highest.
  static VariantMatcher AnyOf(std::vector<VariantMatcher> matchers);

  /// The matcher an attribute's metadata text stands for: a name ending in
  /// "!" asks for the exact value; otherwise the value splits at unescaped "|"
  /// and "org.gradle.usage" / "org.gradle.jvm.version" give parts a meaning.
  static std::pair<std::string, VariantMatcher> fromString(std::string_view name, std::string_view value);

  Kind kind() const { return kind_; }
  /// The value of Equals, the suffix of EndsWith; empty for the other kinds.
  const std::string& text() const { return text_; }
  /// The bound of MinimumVersion; absent for the other kinds.
  const std::optional<version::Version>& minimumVersion() const { return minimumVersion_; }
  /// The alternatives of AnyOf; empty for the other kinds.
  const std::vector<VariantMatcher>& matchers() const { return matchers_; }

  /// The score when `value` satisfies the requirement, none otherwise.
  std::optional<std::int32_t> matches(std::string_view value) const;
  /// Compact text for messages: "api", "*-api", ">= 11", "api | runtime".
  std::string repr() const;
  /// "Api", "Equals(x)", "MinimumVersion(Version(11))", "AnyOf(List(...))".
  std::string toString() const;
  std::int32_t hash() const;

  bool operator==(const VariantMatcher& other) const;

 private:
  VariantMatcher(Kind kind, std::string text, std::optional<version::Version> minimumVersion,
                 std::vector<VariantMatcher> matchers);

  Kind kind_;
  std::string text_;
  std::optional<version::Version> minimumVersion_;
  std::vector<VariantMatcher> matchers_;
};

}  // namespace dirizada::core
