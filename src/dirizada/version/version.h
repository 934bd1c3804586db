#pragma once
// A version as written, with the items its text is cut into. Versions order by
// their items but are equal and hash by their text alone, so 1.0 and 1.0.0
// compare as equal yet are different values. The order is not transitive in a
// few corner cases: sort with `stableMergeSort` (stable_sort.h), never with
// std::sort, and never key an ordered container on it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace dirizada::version {

class Version {
 public:
  /// A run of 1 to 9 decimal digits.
  struct Number {
    static constexpr int kOrder = 0;
    std::int32_t value;
    bool operator==(const Number&) const = default;
  };

  /// A run of 10 or more decimal digits, kept as its decimal text without
  /// leading zeros ("0" for zero).
  struct BigNumber {
    static constexpr int kOrder = 0;
    std::string decimal;
    bool operator==(const BigNumber&) const = default;
  };

  /// A run of letters or of other characters, lower-cased.
  class Tag {
   public:
    static constexpr int kOrder = -1;
    static constexpr int kOtherLevel = -5;
    explicit Tag(std::string value);
    const std::string& value() const { return value_; }
    /// The rank of a known marker ("dev" -6 up to "sp"/"bin" 1), else kOtherLevel.
    int level() const { return level_; }
    bool isPreRelease() const { return level_ < 0; }
    /// Orders by level, and texts of kOtherLevel by their case-folded text.
    int compareTag(const Tag& other) const;
    bool operator==(const Tag& other) const { return value_ == other.value_; }

   private:
    std::string value_;
    int level_;
  };

  /// Everything after the first "+", as written.
  struct BuildMetadata {
    static constexpr int kOrder = 1;
    std::string value;
    bool operator==(const BuildMetadata&) const = default;
  };

  struct Min {
    static constexpr int kOrder = -8;
    bool operator==(const Min&) const = default;
  };

  struct Max {
    static constexpr int kOrder = 8;
    bool operator==(const Max&) const = default;
  };

  /// One item of a version; equality is by kind and value.
  class Item {
   public:
    using Value = std::variant<Number, BigNumber, Tag, BuildMetadata, Min, Max>;

    template <typename Kind>
    requires(!std::is_same_v<Kind, Item> && std::is_constructible_v<Value, Kind>) Item(Kind kind)
        : value_(std::move(kind)) {}  // NOLINT: every kind is an item

    template <typename Kind>
    bool is() const {
      return std::holds_alternative<Kind>(value_);
    }
    template <typename Kind>
    const Kind& as() const {
      return std::get<Kind>(value_);
    }
    /// Number or BigNumber.
    bool isNumeric() const { return is<Number>() || is<BigNumber>(); }

    int order() const;
    /// The item's place against an absent item: -1, 0 or 1.
    int compareToEmpty() const;
    bool isEmpty() const { return compareToEmpty() == 0; }
    int compare(const Item& other) const;
    /// "Number(1)", "BigNumber(1)", "Tag(rc)", "BuildMetadata(x)", "Min", "Max".
    std::string toString() const;
    bool operator==(const Item&) const = default;

   private:
    Value value_;
  };

  /// Cuts a text into its first item and the (separator, item) pairs after it.
  struct Tokenizer {
    enum class Separator { Dot, Hyphen, Underscore, Plus, None };
    struct Result {
      Item first;
      std::vector<std::pair<Separator, Item>> rest;
    };
    static Result apply(std::string_view text);
    /// ".", "-", "_" or "+".
    static bool isSeparatorChar(char16_t unit) { return unit == u'.' || unit == u'-' || unit == u'_' || unit == u'+'; }
  };

  /// Holds the text as given; nothing is checked or computed until needed.
  explicit Version(std::string repr);

  const std::string& repr() const;
  /// The item list of `repr`, tokenised on first use and kept.
  const std::vector<Item>& items() const;
  /// Negative, zero or positive as this version sorts before, with or after `other`.
  int compare(const Version& other) const;
  /// True when every item is empty: "", "0", "0.0.0", "0-final", "0+abc".
  bool isEmpty() const;
  /// "Version(" + repr + ")".
  std::string toString() const;
  /// The hash of `repr`, computed once.
  std::size_t hash() const;

  bool operator==(const Version& other) const;

  /// Tokenises afresh on every call; `items()` is the cached form.
  static std::vector<Item> itemsOf(std::string_view text);
  /// Orders two item lists, ignoring build metadata and padding the shorter
  /// leading numeric run with zeros.
  static int listCompare(std::span<const Item> first, std::span<const Item> second);

 private:
  struct State;
  static std::shared_ptr<const State> interned(std::string repr);
  std::shared_ptr<const State> state_;
};

std::string_view toString(Version::Tokenizer::Separator separator);

}  // namespace dirizada::version

template <>
struct std::hash<dirizada::version::Version> {
  std::size_t operator()(const dirizada::version::Version& version) const { return version.hash(); }
};
