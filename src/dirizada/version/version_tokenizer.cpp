/*
 * Splits a version text into a first item and then (separator, item) pairs, working on UTF-16
 * units. One Reader moves forward through the text: parseSeparator takes at most one separator,
 * then parseItem takes a run of digits, letters or other symbols. Where an item is missing,
 * parseItem supplies one without moving, so a separator still has an item after it. The first "+"
 * read as a separator ends the splitting, and the rest of the text becomes build metadata.
 */
#include <optional>

#include "dirizada/version/version.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace dirizada::version {
namespace {

using Separator = Version::Tokenizer::Separator;

constexpr std::size_t kBigNumberDigits = 10;

// Reads one UTF-16 text left to right; `previous` is absent only for the
// first item of the text.
class Reader {
 public:
  explicit Reader(std::string_view original) : original_(original), text_(platform::toUtf16(original)) {}

  bool atEnd() const { return pos_ >= text_.size(); }

  Separator peekSeparator() const {
    switch (text_[pos_]) {
      case u'.':
        return Separator::Dot;
      case u'-':
        return Separator::Hyphen;
      case u'_':
        return Separator::Underscore;
      case u'+':
        return Separator::Plus;
      default:
        return Separator::None;
    }
  }

  Separator parseSeparator() {
    const Separator separator = peekSeparator();
    if (separator != Separator::None) ++pos_;
    return separator;
  }

  // Items supplied for a gap consume nothing: "1..2" gives 1, Dot 0, Dot 2, and "1." gives 1, Dot
  // 0. In "1.+" the "+" counts as Max after the dot and is then still read as the separator before
  // empty build metadata.
  Version::Item parseItem(std::optional<Separator> previous) {
    if (atEnd()) return Version::Number{0};
    const char16_t unit = text_[pos_];
    if (platform::isDigit(unit)) return digits();
    if (platform::isLetter(unit)) return letters(previous);
    const Separator separator = peekSeparator();
    if (separator == Separator::None) return other(previous);
    if (separator == Separator::Plus && previous == Separator::Dot) return Version::Max{};
    return Version::Number{0};
  }

  // Build metadata keeps its bytes exactly as written. No item ever consumes
  // a "+", so the separator just read is the text's first one.
  std::string restAfterFirstPlus() {
    pos_ = text_.size();
    return std::string(original_.substr(original_.find('+') + 1));
  }

 private:
  template <typename Accept>
  std::u16string_view run(Accept accept) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && accept(text_[pos_])) ++pos_;
    return std::u16string_view(text_).substr(start, pos_ - start);
  }

  Version::Item digits() {
    const std::u16string_view digitRun = run(platform::isDigit);
    // The length is checked before leading zeros go, so "0000000001" becomes the BigNumber "1". At
    // most nine digits get inside, and 999999999 fits in 32 bits.
    if (digitRun.size() < kBigNumberDigits) {
      std::int32_t value = 0;
      for (char16_t unit : digitRun) value = value * 10 + platform::digitValue(unit);
      return Version::Number{value};
    }
    std::string decimal;
    for (char16_t unit : digitRun) {
      const int value = platform::digitValue(unit);
      if (decimal.empty() && value == 0) continue;
      decimal += static_cast<char>('0' + value);
    }
    return Version::BigNumber{decimal.empty() ? "0" : decimal};
  }

  Version::Item letters(std::optional<Separator> previous) {
    const std::string word = lowered(run(platform::isLetter));
    // "1.x" ends in Max but "1-x" in the Tag "x", while "max" and "min" count after any separator.
    // The word is already in lower case, so "X" works too.
    if (word == "x" && previous == Separator::Dot) return Version::Max{};
    if (word == "max") return Version::Max{};
    if (word == "min") return Version::Min{};
    return Version::Tag(word);
  }

  Version::Item other(std::optional<Separator> previous) {
    const std::string symbols = lowered(run(
        [](char16_t unit) { return !platform::isLetterOrDigit(unit) && !Version::Tokenizer::isSeparatorChar(unit); }));
    if (symbols == "*" && previous == Separator::Dot) return Version::Max{};
    return Version::Tag(symbols);
  }

  static std::string lowered(std::u16string_view units) {
    return platform::fromUtf16(platform::toLowerCaseRoot(units));
  }

  // pos_ counts units of text_, not bytes of original_, and the caller's text must outlive the
  // reader.
  std::string_view original_;
  std::u16string text_;
  std::size_t pos_ = 0;
};

}  // namespace

Version::Tokenizer::Result Version::Tokenizer::apply(std::string_view text) {
  Reader reader(text);
  Result result{reader.parseItem(std::nullopt), {}};
  // Each round moves forward even when the separator is None, as in "1a": the unit there is no
  // separator, so parseItem takes it as the start of a run.
  while (!reader.atEnd()) {
    const Separator separator = reader.parseSeparator();
    if (separator == Separator::Plus) {
      result.rest.emplace_back(separator, BuildMetadata{reader.restAfterFirstPlus()});
      break;
    }
    result.rest.emplace_back(separator, reader.parseItem(separator));
  }
  return result;
}

std::string_view toString(Version::Tokenizer::Separator separator) {
  switch (separator) {
    case Separator::Dot:
      return "Dot";
    case Separator::Hyphen:
      return "Hyphen";
    case Separator::Underscore:
      return "Underscore";
    case Separator::Plus:
      return "Plus";
    case Separator::None:
      return "None";
  }
  return "None";
}

}  // namespace dirizada::version
