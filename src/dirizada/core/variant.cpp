/*
 * Answers for a variant's text, hash and emptiness from whichever case it holds, a configuration
 * or a variant name; the wrapper adds nothing of its own to the text or the hash.
 */
#include "dirizada/core/variant.h"

#include "dirizada/util/record_hash.h"
#include "platform/text.h"

namespace dirizada::core {

using util::RecordHash;

std::string Variant::Configuration::toString() const { return "Configuration(" + configuration.toString() + ")"; }

std::int32_t Variant::Configuration::hash() const { return RecordHash("Configuration").add(configuration).result(); }

std::string Variant::Attributes::toString() const { return "Attributes(" + variantName + ")"; }

std::int32_t Variant::Attributes::hash() const { return RecordHash("Attributes").text(variantName).result(); }

std::strong_ordering Variant::Attributes::operator<=>(const Attributes& other) const {
  // Comparing the result with 0 turns its sign into an ordering. By UTF-16 units U+1F600, which
  // starts with the surrogate D83D, sorts before U+FF5E, though its UTF-8 bytes would put it
  // after.
  return platform::compareUtf16(variantName, other.variantName) <=> 0;
}

const Variant& Variant::emptyConfiguration() {
  // Built on the first call and kept for the rest of the run, so callers may hold the reference.
  static const Variant instance(Configuration{core::Configuration::empty});
  return instance;
}

std::optional<core::Configuration> Variant::asConfiguration() const {
  if (const core::Configuration* value = configuration()) return *value;
  return std::nullopt;
}

bool Variant::isEmpty() const {
  if (const auto* configuration = std::get_if<Configuration>(&value_)) return configuration->configuration.isEmpty();
  return std::get<Attributes>(value_).variantName.empty();
}

std::string Variant::toString() const {
  return std::visit([](const auto& value) { return value.toString(); }, value_);
}

std::int32_t Variant::hash() const {
  return std::visit([](const auto& value) { return value.hash(); }, value_);
}

std::string VariantPublication::toString() const { return "VariantPublication(" + name + ", " + url + ")"; }

std::int32_t VariantPublication::hash() const { return RecordHash("VariantPublication").text(name).text(url).result(); }

}  // namespace dirizada::core
