#pragma once
// What a dependency asks of a module: a configuration, or one attribute
// requirement per attribute name. The selector also translates between the
// two vocabularies, so that a configuration can be resolved against Gradle
// variants and attribute requirements against configurations, and scores one
// variant's attributes against its requirements.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/text_order.h"
#include "dirizada/core/variant_matcher.h"

namespace dirizada::core {

/// The attributes one variant declares, name to value.
using VariantAttributeMap = std::map<std::string, std::string, TextOrder>;

class VariantSelector {
 public:
  using VariantMatcher = core::VariantMatcher;

  /// How well a variant met a selector: requirements declared, then their summed score.
  struct Score {
    std::int32_t count;
    std::int32_t sum;
    bool operator==(const Score&) const = default;
    auto operator<=>(const Score&) const = default;
  };

  class AttributesBased {
   public:
    using Matchers = std::map<std::string, VariantMatcher, TextOrder>;

    explicit AttributesBased(Matchers matchers);
    /// The selector without matchers, shared.
    static const AttributesBased& empty0();

    const Matchers& matchers() const { return *matchers_; }
    AttributesBased withMatchers(Matchers matchers) const { return AttributesBased(std::move(matchers)); }
    bool isEmpty() const { return matchers_->empty(); }
    bool nonEmpty() const { return !isEmpty(); }

    /// "compile", "runtime" or "import" for the library and platform shapes
    /// of category and usage; none otherwise.
    std::optional<Configuration> equivalentConfiguration() const;
    /// None when a declared attribute fails its requirement; otherwise the
    /// count of declared requirements and the sum of their scores.
    std::optional<Score> matches(const VariantAttributeMap& attributes) const;
    /// The union; `other`'s matcher wins for a name in both. An empty side
    /// gives the other side itself.
    AttributesBased operator+(const AttributesBased& other) const;
    /// The pairs added in order, each replacing a matcher of its name.
    AttributesBased addAttributes(const std::vector<std::pair<std::string, VariantMatcher>>& pairs) const;

    /// "{ org.gradle.category=library, org.gradle.usage=api }", by name.
    std::string repr() const;
    /// "AttributesBased(Map(name -> matcher, ...))".
    std::string toString() const;
    std::int32_t hash() const;
    bool operator==(const AttributesBased& other) const;

   private:
    std::shared_ptr<const Matchers> matchers_;
  };

  struct ConfigurationBased {
    Configuration configuration;

    /// The library selector of "compile"/"default(compile)" (api usage) and of
    /// "runtime"/"default(runtime)"/"default" (runtime usage); none otherwise.
    std::optional<AttributesBased> equivalentAttributesSelector() const;
    /// The bare configuration text.
    std::string repr() const { return configuration.value(); }
    /// "ConfigurationBased(Configuration(compile))".
    std::string toString() const;
    std::int32_t hash() const;
    bool operator==(const ConfigurationBased&) const = default;
  };

  VariantSelector(ConfigurationBased value);  // NOLINT: each case is a selector
  VariantSelector(AttributesBased value);     // NOLINT: each case is a selector
  // Moving copies: a selector moved from stays the selector it was.
  VariantSelector(const VariantSelector&) = default;
  VariantSelector& operator=(const VariantSelector&) = default;

  /// The selector of the empty configuration, shared: a dependency's default.
  static const VariantSelector& emptyConfiguration();
  /// The selector of `configuration`, as the constructor makes it; the name
  /// is copied only when it is not one of the common ones.
  static VariantSelector ofConfiguration(const Configuration& configuration);

  /// The configuration of a configuration-based selector; none for attributes.
  std::optional<Configuration> asConfiguration() const;
  bool isEmpty() const;
  bool nonEmpty() const { return !isEmpty(); }
  std::string repr() const;
  /// The selector held; valid as long as this selector or a copy of it.
  const ConfigurationBased* configurationBased() const { return std::get_if<ConfigurationBased>(&value_->selector); }
  const AttributesBased* attributesBased() const { return std::get_if<AttributesBased>(&value_->selector); }

  std::string toString() const;
  std::int32_t hash() const { return value_->hash; }
  bool operator==(const VariantSelector& other) const;

 private:
  // Every dependency holds a selector, and interning hashes and compares it
  // at each dependency built: copies share one value, hashed once, so a
  // copy moves no text and a long configuration name is not copied again.
  struct Value {
    std::variant<ConfigurationBased, AttributesBased> selector;
    std::int32_t hash;
  };
  static std::shared_ptr<const Value> valueOf(std::variant<ConfigurationBased, AttributesBased> selector);
  // The value all selectors of a common configuration share, or null.
  static const std::shared_ptr<const Value>* commonValue(const Configuration& configuration);
  explicit VariantSelector(std::shared_ptr<const Value> value) : value_(std::move(value)) {}

  std::shared_ptr<const Value> value_;
};

}  // namespace dirizada::core
