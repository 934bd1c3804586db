#pragma once
// What a project divides itself into: a configuration (POM and Ivy metadata)
// or a named Gradle-module variant, and the files of such a variant.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "dirizada/core/coordinates.h"

namespace dirizada::core {

class Variant {
 public:
  /// A configuration used as the variant.
  struct Configuration {
    core::Configuration configuration;

    /// "Configuration(Configuration(runtime))".
    std::string toString() const;
    std::int32_t hash() const;
    bool operator==(const Configuration&) const = default;
  };

  /// The name of a Gradle-module variant.
  struct Attributes {
    std::string variantName;

    /// "Attributes(apiElements)".
    std::string toString() const;
    std::int32_t hash() const;
    bool operator==(const Attributes&) const = default;
    /// By name, in UTF-16 code-unit order.
    std::strong_ordering operator<=>(const Attributes& other) const;
  };

  Variant(Configuration value) : value_(std::move(value)) {}  // NOLINT: each case is a variant
  Variant(Attributes value) : value_(std::move(value)) {}     // NOLINT: each case is a variant

  /// The variant of the empty configuration, shared.
  static const Variant& emptyConfiguration();

  /// The configuration of a configuration case, none for a named variant.
  std::optional<core::Configuration> asConfiguration() const;
  /// The configuration case's, in place; null for a named variant.
  const core::Configuration* configuration() const {
    const auto* value = std::get_if<Configuration>(&value_);
    return value != nullptr ? &value->configuration : nullptr;
  }
  /// Whether the configuration text or the variant name is empty.
  bool isEmpty() const;
  /// The named-variant case, null for a configuration.
  const Attributes* attributes() const { return std::get_if<Attributes>(&value_); }

  std::string toString() const;
  std::int32_t hash() const;
  bool operator==(const Variant&) const = default;

 private:
  std::variant<Configuration, Attributes> value_;
};

/// One file of a Gradle-module variant, as its metadata names it.
struct VariantPublication {
  std::string name;
  std::string url;

  /// "VariantPublication(lib-1.0.jar, lib-1.0.jar)".
  std::string toString() const;
  std::int32_t hash() const;
  bool operator==(const VariantPublication&) const = default;
};

}  // namespace dirizada::core
