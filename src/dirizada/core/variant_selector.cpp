/*
 * Holds what a dependency asks for, a configuration name or a set of attribute matchers, and
 * converts between the two forms where an equivalent exists. A selector is a shared pointer to an
 * immutable value that carries its hash; construction takes it from `commonValue` for frequent
 * configuration names and from `valueOf` for the rest. Attribute sets are shared and immutable
 * too, so the merging methods copy the map before changing it.
 */
#include "dirizada/core/variant_selector.h"

#include <algorithm>
#include <array>
#include <vector>

#include "dirizada/util/record_hash.h"
#include "platform/record_text.h"

namespace dirizada::core {

using util::RecordHash;

using AttributesBased = VariantSelector::AttributesBased;

namespace {

constexpr std::string_view kCategory = "org.gradle.category";
constexpr std::string_view kUsage = "org.gradle.usage";

AttributesBased librarySelector(const VariantMatcher& usage) {
  return AttributesBased({{std::string(kCategory), VariantMatcher::Equals("library")}, {std::string(kUsage), usage}});
}

const VariantMatcher* matcherOf(const AttributesBased::Matchers& matchers, std::string_view name) {
  const auto found = matchers.find(name);
  return found == matchers.end() ? nullptr : &found->second;
}

bool isOneOf(const VariantMatcher& matcher, const std::array<VariantMatcher, 5>& accepted) {
  return std::find(accepted.begin(), accepted.end(), matcher) != accepted.end();
}

// The usage requirements that read as API, respectively runtime, usage.
const std::array<VariantMatcher, 5>& apiUsages() {
  // Both forms of a plain "api" are listed since they are unequal matchers: metadata yields
  // Equals("api") under a usage name ending in "!" and Api() otherwise. Equality decides, so a
  // matcher not listed is not recognised even if it accepts the same values.
  static const std::array<VariantMatcher, 5> usages = {
      VariantMatcher::Equals("api"), VariantMatcher::Equals("java-api"), VariantMatcher::Equals("kotlin-api"),
      VariantMatcher::EndsWith("-api"), VariantMatcher::Api()};
  return usages;
}

const std::array<VariantMatcher, 5>& runtimeUsages() {
  static const std::array<VariantMatcher, 5> usages = {
      VariantMatcher::Equals("runtime"), VariantMatcher::Equals("java-runtime"),
      VariantMatcher::Equals("kotlin-runtime"), VariantMatcher::EndsWith("-runtime"), VariantMatcher::Runtime()};
  return usages;
}

}  // namespace

AttributesBased::AttributesBased(Matchers matchers)
    : matchers_(std::make_shared<const Matchers>(std::move(matchers))) {}

const AttributesBased& AttributesBased::empty0() {
  static const AttributesBased instance{Matchers{}};
  return instance;
}

// Reads the category and usage and ignores other attributes. A library with usage api gives
// compile, a platform gives import whatever its usage, and a library whose usage is "api|runtime"
// gives none because an AnyOf equals no listed matcher.
std::optional<Configuration> AttributesBased::equivalentConfiguration() const {
  const VariantMatcher* category = matcherOf(*matchers_, kCategory);
  if (category == nullptr) return std::nullopt;
  if (*category == VariantMatcher::Equals("library")) {
    const VariantMatcher* usage = matcherOf(*matchers_, kUsage);
    if (usage == nullptr) return std::nullopt;
    if (isOneOf(*usage, apiUsages())) return Configuration::compile;
    if (isOneOf(*usage, runtimeUsages())) return Configuration::runtime;
    return std::nullopt;
  }
  if (*category == VariantMatcher::Equals("platform")) return Configuration::import;
  return std::nullopt;
}

std::optional<VariantSelector::Score> AttributesBased::matches(const VariantAttributeMap& attributes) const {
  std::int32_t count = 0;
  // Unsigned, so a sum past the 32-bit range wraps instead of being undefined behaviour.
  std::uint32_t sum = 0;
  for (const auto& [name, matcher] : *matchers_) {
    const auto declared = attributes.find(name);
    // An attribute the variant does not declare neither rejects it nor counts, while a declared
    // one that fails rejects it. With library and api asked for, a variant declaring just the
    // usage "java-api" gets Score{1, 0}; an empty selector accepts any variant with Score{0, 0}.
    if (declared == attributes.end()) continue;
    const std::optional<std::int32_t> score = matcher.matches(declared->second);
    if (!score) return std::nullopt;
    ++count;
    sum += static_cast<std::uint32_t>(*score);
  }
  return Score{count, static_cast<std::int32_t>(sum)};
}

AttributesBased AttributesBased::operator+(const AttributesBased& other) const {
  if (isEmpty()) return other;
  if (other.isEmpty()) return *this;
  Matchers merged = *matchers_;
  // The right side wins for a name found on both, so swapping the operands can change the result.
  for (const auto& [name, matcher] : *other.matchers_) merged.insert_or_assign(name, matcher);
  return AttributesBased(std::move(merged));
}

AttributesBased AttributesBased::addAttributes(const std::vector<std::pair<std::string, VariantMatcher>>& pairs) const {
  if (pairs.empty()) return *this;
  Matchers merged = *matchers_;
  // Pairs apply in list order: a later one replaces an earlier one of the same name, or a matcher
  // already held.
  for (const auto& [name, matcher] : pairs) merged.insert_or_assign(name, matcher);
  return AttributesBased(std::move(merged));
}

// Gives "{ org.gradle.category=library, org.gradle.usage=api }" for a library's API; an empty
// selector gives the braces with two spaces between them.
std::string AttributesBased::repr() const {
  std::string text = "{ ";
  bool first = true;
  for (const auto& [name, matcher] : *matchers_) {  // the map is kept in name order
    if (!first) text += ", ";
    first = false;
    text += name;
    text += '=';
    text += matcher.repr();
  }
  return text + " }";
}

std::string AttributesBased::toString() const { return "AttributesBased(" + platform::textOf(*matchers_) + ")"; }

std::int32_t AttributesBased::hash() const { return RecordHash("AttributesBased").add(*matchers_).result(); }

bool AttributesBased::operator==(const AttributesBased& other) const {
  return matchers_ == other.matchers_ || *matchers_ == *other.matchers_;
}

// A bare "default" counts as runtime, and other names such as "test" have no equivalent.
// `equivalentConfiguration` leads back to compile or runtime, so "default(compile)" does not
// survive a round trip.
std::optional<AttributesBased> VariantSelector::ConfigurationBased::equivalentAttributesSelector() const {
  const std::string& text = configuration.value();
  if (text == "compile" || text == "default(compile)") return librarySelector(VariantMatcher::Api());
  if (text == "runtime" || text == "default(runtime)" || text == "default") {
    return librarySelector(VariantMatcher::Runtime());
  }
  return std::nullopt;
}

std::string VariantSelector::ConfigurationBased::toString() const {
  return "ConfigurationBased(" + configuration.toString() + ")";
}

std::int32_t VariantSelector::ConfigurationBased::hash() const {
  // Every dependency built hashes its selector: the name's part is hashed once.
  static const RecordHash kRecord("ConfigurationBased");
  // Adds to a copy, as the static record is shared by all calls.
  return RecordHash(kRecord).add(configuration).result();
}

const std::shared_ptr<const VariantSelector::Value>* VariantSelector::commonValue(const Configuration& configuration) {
  // Most selectors name one of a few configurations: each of those has one
  // value that all its selectors share.
  static const auto* const kCommon = [] {
    // The vector is not freed, nor changed once filled, so pointers handed out to its elements
    // stay valid until the program ends.
    auto* common = new std::vector<std::shared_ptr<const Value>>();
    for (const char* name :
         {"", "default", "compile", "runtime", "test", "provided", "default(compile)", "default(runtime)"}) {
      // Calls `valueOf` directly: the constructor would enter `commonValue` again while this
      // static is still being initialised.
      common->push_back(valueOf(ConfigurationBased{Configuration(name)}));
    }
    return common;
  }();
  for (const std::shared_ptr<const Value>& common : *kCommon) {
    if (std::get<ConfigurationBased>(common->selector).configuration == configuration) return &common;
  }
  return nullptr;
}

VariantSelector::VariantSelector(ConfigurationBased value) {
  const std::shared_ptr<const Value>* common = commonValue(value.configuration);
  value_ = common != nullptr ? *common : valueOf(std::move(value));
}

VariantSelector VariantSelector::ofConfiguration(const Configuration& configuration) {
  if (const std::shared_ptr<const Value>* common = commonValue(configuration)) return VariantSelector(*common);
  return VariantSelector(ConfigurationBased{configuration});
}

VariantSelector::VariantSelector(AttributesBased value) : value_(valueOf(std::move(value))) {}

std::shared_ptr<const VariantSelector::Value> VariantSelector::valueOf(
    std::variant<ConfigurationBased, AttributesBased> selector) {
  // Taken before the selector is moved from; the value is const afterwards, so the stored hash
  // keeps matching it.
  const std::int32_t hash = std::visit([](const auto& value) { return value.hash(); }, selector);
  return std::make_shared<const Value>(Value{std::move(selector), hash});
}

bool VariantSelector::operator==(const VariantSelector& other) const {
  // A shared value settles it at once and unequal hashes rule equality out; the full comparison is
  // still needed because different selectors can share a hash.
  return value_ == other.value_ || (value_->hash == other.value_->hash && value_->selector == other.value_->selector);
}

const VariantSelector& VariantSelector::emptyConfiguration() {
  static const VariantSelector instance(ConfigurationBased{Configuration::empty});
  return instance;
}

std::optional<Configuration> VariantSelector::asConfiguration() const {
  if (const auto* configuration = configurationBased()) return configuration->configuration;
  return std::nullopt;
}

bool VariantSelector::isEmpty() const {
  if (const auto* configuration = configurationBased()) return configuration->configuration.isEmpty();
  return std::get<AttributesBased>(value_->selector).isEmpty();
}

std::string VariantSelector::repr() const {
  return std::visit([](const auto& value) { return value.repr(); }, value_->selector);
}

std::string VariantSelector::toString() const {
  return std::visit([](const auto& value) { return value.toString(); }, value_->selector);
}

}  // namespace dirizada::core
