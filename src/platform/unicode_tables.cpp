#include <algorithm>
#include <iterator>

#include "platform/char_class.h"
#include "platform/code_point_table.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace platform {
namespace {

struct CodePointRange {
  char32_t first, last;
};

// Every `stride`-th code point from `first` to `last` maps to itself plus `delta`.
struct CaseRun {
  char32_t first, last;
  int stride, delta;
};

// A code point whose full case mapping is more than one code point (or,
// for U+0130, differs from its simple mapping).
struct SpecialMapping {
  char32_t first;
  int length;
  char32_t mapped[3];
};

#include "platform/unicode_tables.inc"

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kFinalSigma = 0x03C2;

bool isAsciiUnit(char16_t unit) { return unit < 0x80; }

// An ASCII unit from the 26 letters at `from` to those at `to`; any other unit unchanged.
char16_t asciiShifted(char16_t unit, char16_t from, char16_t to) {
  return unit >= from && unit <= from + 25 ? static_cast<char16_t>(unit - from + to) : unit;
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

template <std::size_t N>
bool inRanges(const CodePointRange (&table)[N], char32_t codePoint) {
  return findCodePointRow(table, codePoint) != nullptr;
}

template <std::size_t N>
char32_t simpleMapping(const CaseRun (&table)[N], char32_t codePoint) {
  const CaseRun* run = findCodePointRow(table, codePoint);
  if (run == nullptr || (codePoint - run->first) % run->stride != 0) return codePoint;
  return static_cast<char32_t>(static_cast<int>(codePoint) + run->delta);
}

template <std::size_t N>
const SpecialMapping* specialMapping(const SpecialMapping (&table)[N], char32_t codePoint) {
  const SpecialMapping* row = std::lower_bound(std::begin(table), std::end(table), codePoint,
                                               [](const SpecialMapping& r, char32_t c) { return r.first < c; });
  return row != std::end(table) && row->first == codePoint ? row : nullptr;
}

// Character.toUpperCase(char) then toLowerCase(char), the simple one-unit
// mappings; a unit whose mapping leaves the BMP stays as it is.
char16_t foldUnit(char16_t unit, bool upper) {
  if (isAsciiUnit(unit)) return upper ? asciiShifted(unit, u'a', u'A') : asciiShifted(unit, u'A', u'a');
  const char32_t mapped = upper ? simpleMapping(kSimpleUpper, unit) : simpleMapping(kSimpleLower, unit);
  return mapped > 0xFFFF ? unit : static_cast<char16_t>(mapped);
}

template <typename Unit>
int compareFolded(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    char16_t ca = static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(a[i]));
    char16_t cb = static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(b[i]));
    if (ca == cb) continue;
    ca = foldUnit(ca, true), cb = foldUnit(cb, true);
    if (ca == cb) continue;
    ca = foldUnit(ca, false), cb = foldUnit(cb, false);
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
  }
  // Lengths are compared, not subtracted: their difference need not fit an int.
  return (a.size() > b.size()) - (a.size() < b.size());
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point starting at `at`; `length` gets its count of units. A lone
// surrogate is a code point of its own.
char32_t codePointAt(std::u16string_view text, std::size_t at, std::size_t& length) {
  if (isHighSurrogate(text[at]) && at + 1 < text.size() && isLowSurrogate(text[at + 1])) {
    length = 2;
    return 0x10000 + ((static_cast<char32_t>(text[at]) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
  }
  length = 1;
  return text[at];
}

// The code point ending just before `end`; `end` moves to its start.
char32_t codePointBefore(std::u16string_view text, std::size_t& end) {
  if (end >= 2 && isLowSurrogate(text[end - 1]) && isHighSurrogate(text[end - 2])) {
    end -= 2;
    return 0x10000 + ((static_cast<char32_t>(text[end]) - 0xD800) << 10) + (text[end + 1] - 0xDC00);
  }
  return text[--end];
}

void appendCodePoint(std::u16string& out, char32_t codePoint) {
  const Utf16Units units = utf16UnitsOf(codePoint);
  out.append(units.units, units.count);
}

// Whether the first code point past the case-ignorable ones is cased. A code
// point both cased and case-ignorable (U+0345, modifier letters) is skipped
// as ignorable, as ICU does, so both libraries lower the same texts alike.
template <typename Next>
bool casedPastIgnorable(Next next) {
  for (char32_t codePoint; next(codePoint);) {
    if (inRanges(kCaseIgnorable, codePoint)) continue;
    return inRanges(kCased, codePoint);
  }
  return false;
}

// A capital sigma lowers to the final form at the end of a word: after a
// cased letter, and before none (case-ignorable code points between).
bool endsWord(std::u16string_view text, std::size_t start, std::size_t end) {
  const bool afterCased = casedPastIgnorable([&](char32_t& codePoint) {
    if (start == 0) return false;
    codePoint = codePointBefore(text, start);
    return true;
  });
  return afterCased && !casedPastIgnorable([&](char32_t& codePoint) {
           if (end >= text.size()) return false;
           std::size_t length = 0;
           codePoint = codePointAt(text, end, length);
           end += length;
           return true;
         });
}

// Full case mapping in the root locale: the language-neutral mappings,
// which can grow a text (U+0130 lowers to two units, U+00DF uppers to "SS").
template <std::size_t Simple, std::size_t Full>
std::u16string mapCaseRoot(std::u16string_view text, char16_t from, char16_t to, const CaseRun (&simple)[Simple],
                           const SpecialMapping (&full)[Full], bool lower) {
  if (std::all_of(text.begin(), text.end(), isAsciiUnit)) {
    std::u16string out(text);
    for (char16_t& unit : out) unit = asciiShifted(unit, from, to);
    return out;
  }
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    const char32_t codePoint = codePointAt(text, at, length);
    if (const SpecialMapping* special = specialMapping(full, codePoint)) {
      for (int i = 0; i < special->length; ++i) appendCodePoint(out, special->mapped[i]);
    } else if (lower && codePoint == kCapitalSigma && endsWord(text, at, at + length)) {
      appendCodePoint(out, kFinalSigma);
    } else {
      appendCodePoint(out, simpleMapping(simple, codePoint));
    }
    at += length;
  }
  return out;
}

}  // namespace

bool isLetter(char16_t unit) {
  if (isAsciiUnit(unit)) return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
  return inRanges(kLetters, unit);
}

bool isDigit(char16_t unit) { return isDecimalDigit(unit); }

bool isLetterOrDigit(char16_t unit) { return isLetter(unit) || isDigit(unit); }

int digitValue(char16_t unit) { return decimalDigitValue(unit); }

std::u16string toLowerCaseRoot(std::u16string_view text) {
  return mapCaseRoot(text, u'A', u'a', kSimpleLower, kFullLower, true);
}

std::u16string toUpperCaseRoot(std::u16string_view text) {
  return mapCaseRoot(text, u'a', u'A', kSimpleUpper, kFullUpper, false);
}

int compareToIgnoreCase(std::string_view a, std::string_view b) {
  if (isAscii(a) && isAscii(b)) return compareFolded(a, b);
  const std::u16string ua = toUtf16(a), ub = toUtf16(b);
  return compareFolded(std::u16string_view(ua), std::u16string_view(ub));
}

}  // namespace platform
