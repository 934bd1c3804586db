/*
 * Orders single version items against each other and against an absent item, which a list
 * comparison needs once one list runs out. Numbers go by value and tags by a level fixed at
 * construction. Items of unlike kinds are first placed relative to an absent item, and the kind
 * decides only when that ties.
 */
#include <algorithm>
#include <array>

#include "dirizada/version/version.h"
#include "platform/unicode.h"

namespace dirizada::version {
namespace {

struct KnownTag {
  std::string_view value;
  int level;
};

constexpr std::array<KnownTag, 11> kKnownTags{{
    {"dev", -6},
    {"a", -4},
    {"alpha", -4},
    {"b", -3},
    {"beta", -3},
    {"rc", -2},
    {"cr", -2},
    {"snapshot", -1},
    {"", 0},
    {"ga", 0},
    {"final", 0},
}};

// The match is exact, so the text must already be lower-case. An unknown text gets -5, between
// "dev" and "alpha".
int levelOf(std::string_view value) {
  if (value == "sp" || value == "bin") return 1;
  for (const KnownTag& known : kKnownTags) {
    if (known.value == value) return known.level;
  }
  return Version::Tag::kOtherLevel;
}

int sign(int value) { return (value > 0) - (value < 0); }

// Needs decimals without leading zeros: then the longer one is the larger, and text order is right
// at equal length.
int compareDecimal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return sign(a.compare(b));
}

std::string decimalOf(const Version::Item& numeric) {
  return numeric.is<Version::Number>() ? std::to_string(numeric.as<Version::Number>().value)
                                       : numeric.as<Version::BigNumber>().decimal;
}

int compareNumeric(const Version::Item& a, const Version::Item& b) {
  if (a.is<Version::Number>() && b.is<Version::Number>()) {
    const std::int32_t x = a.as<Version::Number>().value, y = b.as<Version::Number>().value;
    return (x > y) - (x < y);
  }
  // A BigNumber may hold a small value, since its leading zeros are gone: 0000000005 is kept as
  // "5" and ties with Number 5.
  return compareDecimal(decimalOf(a), decimalOf(b));
}

}  // namespace

// level_ is computed from value_, so value_ must stay declared before it.
Version::Tag::Tag(std::string value) : value_(std::move(value)), level_(levelOf(value_)) {}

int Version::Tag::compareTag(const Tag& other) const {
  if (level_ != other.level_) return level_ < other.level_ ? -1 : 1;
  if (level_ == kOtherLevel) return platform::compareToIgnoreCase(value_, other.value_);
  // Spellings of one known level tie, such as "a" and "alpha", though operator== tells them apart.
  return 0;
}

int Version::Item::order() const {
  return std::visit([](const auto& kind) { return std::decay_t<decltype(kind)>::kOrder; }, value_);
}

int Version::Item::compareToEmpty() const {
  if (is<Number>()) return as<Number>().value > 0 ? 1 : 0;
  if (is<BigNumber>()) return as<BigNumber>().decimal != "0" ? 1 : 0;
  if (is<Tag>()) return sign(as<Tag>().level());
  if (is<BuildMetadata>()) return 0;
  if (is<Min>()) return -1;
  return 1;
}

int Version::Item::compare(const Item& other) const {
  if (isNumeric() && other.isNumeric()) return compareNumeric(*this, other);
  if (is<Tag>() && other.is<Tag>()) return as<Tag>().compareTag(other.as<Tag>());
  const int empty = compareToEmpty(), otherEmpty = other.compareToEmpty();
  if (empty != otherEmpty) return empty < otherEmpty ? -1 : 1;
  // Number 0 and the tag "final" both equal an absent item, so the ranks 0 and -1 put the number
  // higher.
  const int rank = order(), otherRank = other.order();
  return (rank > otherRank) - (rank < otherRank);
}

std::string Version::Item::toString() const {
  if (is<Number>()) return "Number(" + std::to_string(as<Number>().value) + ")";
  if (is<BigNumber>()) return "BigNumber(" + as<BigNumber>().decimal + ")";
  if (is<Tag>()) return "Tag(" + as<Tag>().value() + ")";
  if (is<BuildMetadata>()) return "BuildMetadata(" + as<BuildMetadata>().value + ")";
  return is<Min>() ? "Min" : "Max";
}

}  // namespace dirizada::version
