#pragma once
// The text a parse runs over. Indices count UTF-16 units, as the grammars'
// positions and messages do; positions render as one-based line:column.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dirizada::core::shaded::quickfold {

class IndexedParserInput;

class ParserInput {
 public:
  virtual ~ParserInput() = default;
  /// A fresh input over the whole text.
  static std::shared_ptr<const IndexedParserInput> fromString(std::string_view text);
};

class IndexedParserInput final : public ParserInput {
 public:
  explicit IndexedParserInput(std::string_view data);
  IndexedParserInput(const IndexedParserInput&) = delete;
  IndexedParserInput& operator=(const IndexedParserInput&) = delete;

  const std::string& data() const { return data_; }
  /// The length in UTF-16 units.
  std::int32_t length() const { return static_cast<std::int32_t>(units_.size()); }
  bool isReachable(std::int32_t index) const { return index >= 0 && index < length(); }
  /// The unit at `index`, which must be inside the input.
  char16_t apply(std::int32_t index) const { return units_[static_cast<std::size_t>(index)]; }
  /// The text from `from` up to `until`, both clamped to the input; empty
  /// when `until` is not past `from`.
  std::string slice(std::int32_t from, std::int32_t until) const;
  /// "line:column", both one-based; an index past the end lies on the last line.
  std::string prettyIndex(std::int32_t index) const;

  bool operator==(const IndexedParserInput& other) const { return data_ == other.data_; }
  /// "IndexedParserInput(" + text + ")".
  std::string toString() const { return "IndexedParserInput(" + data_ + ")"; }

 private:
  std::string data_;
  std::u16string units_;
  mutable std::once_flag lineStartsOnce_;
  mutable std::vector<std::int32_t> lineStarts_;
};

}  // namespace dirizada::core::shaded::quickfold
