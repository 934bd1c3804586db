#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <stdexcept>

#include "platform/dynamic_library.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// ICU is loaded the first time a unit beyond ASCII needs it, not when the
// process starts: mapping it costs a run about a millisecond, and what a
// resolution reads (coordinates, versions, POM names) is almost always ASCII.
// Only the header's types and its versioned symbol names are used here.
struct IcuLibrary {
  decltype(&u_charType) charType;
  decltype(&u_charDigitValue) charDigitValue;
  decltype(&u_toupper) toUpper;
  decltype(&u_tolower) toLower;
  decltype(&u_strToUpper) strToUpper;
  decltype(&u_strToLower) strToLower;
  decltype(&u_errorName) errorName;

  static const IcuLibrary& get() {
    static const IcuLibrary library = load();
    return library;
  }

 private:
  static IcuLibrary load() {
    const DynamicLibrary library = DynamicLibrary::open("libicuuc.so." BROD_EXPANDED_TEXT(U_ICU_VERSION_MAJOR_NUM));
    IcuLibrary icu{};
    library.bind(icu.charType, BROD_EXPANDED_TEXT(u_charType));
    library.bind(icu.charDigitValue, BROD_EXPANDED_TEXT(u_charDigitValue));
    library.bind(icu.toUpper, BROD_EXPANDED_TEXT(u_toupper));
    library.bind(icu.toLower, BROD_EXPANDED_TEXT(u_tolower));
    library.bind(icu.strToUpper, BROD_EXPANDED_TEXT(u_strToUpper));
    library.bind(icu.strToLower, BROD_EXPANDED_TEXT(u_strToLower));
    library.bind(icu.errorName, BROD_EXPANDED_TEXT(u_errorName));
    return icu;
  }
};

bool isAsciiUnit(char16_t unit) { return unit < 0x80; }

// An ASCII unit from the 26 letters at `from` to those at `to`; any other unit unchanged.
char16_t asciiShifted(char16_t unit, char16_t from, char16_t to) {
  return unit >= from && unit <= from + 25 ? static_cast<char16_t>(unit - from + to) : unit;
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Character.toUpperCase(char) then toLowerCase(char), the simple one-unit
// mappings; a unit whose mapping leaves the BMP stays as it is.
char16_t foldUnit(char16_t unit, bool upper) {
  if (isAsciiUnit(unit)) return upper ? asciiShifted(unit, u'a', u'A') : asciiShifted(unit, u'A', u'a');
  const IcuLibrary& icu = IcuLibrary::get();
  const UChar32 mapped = upper ? icu.toUpper(unit) : icu.toLower(unit);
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

}  // namespace

bool isLetter(char16_t unit) {
  if (isAsciiUnit(unit)) return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
  switch (IcuLibrary::get().charType(unit)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
      return true;
    default:
      return false;
  }
}

bool isDigit(char16_t unit) {
  if (isAsciiUnit(unit)) return unit >= u'0' && unit <= u'9';
  return IcuLibrary::get().charType(unit) == U_DECIMAL_DIGIT_NUMBER;
}

bool isLetterOrDigit(char16_t unit) { return isLetter(unit) || isDigit(unit); }

int digitValue(char16_t unit) {
  if (isAsciiUnit(unit)) return isDigit(unit) ? unit - u'0' : -1;
  return isDigit(unit) ? IcuLibrary::get().charDigitValue(unit) : -1;
}

namespace {

using IcuCaseMapping = decltype(IcuLibrary::strToLower) IcuLibrary::*;

// Full case mapping in the root locale. It can grow a text (U+0130 lowers
// to two units, U+00DF uppers to "SS"); ICU says how much room it needs when
// the first guess is too small.
std::u16string mapCaseRoot(std::u16string_view text, char16_t from, char16_t to, IcuCaseMapping icuMapping) {
  if (std::all_of(text.begin(), text.end(), isAsciiUnit)) {
    std::u16string out(text);
    for (char16_t& unit : out) unit = asciiShifted(unit, from, to);
    return out;
  }
  const auto mapping = IcuLibrary::get().*icuMapping;
  std::u16string out(text.size(), u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        mapping(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) throw std::runtime_error(IcuLibrary::get().errorName(status));
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  throw std::runtime_error("case mapping did not fit its reported size");
}

}  // namespace

std::u16string toLowerCaseRoot(std::u16string_view text) {
  return mapCaseRoot(text, u'A', u'a', &IcuLibrary::strToLower);
}

std::u16string toUpperCaseRoot(std::u16string_view text) {
  return mapCaseRoot(text, u'a', u'A', &IcuLibrary::strToUpper);
}

int compareToIgnoreCase(std::string_view a, std::string_view b) {
  if (isAscii(a) && isAscii(b)) return compareFolded(a, b);
  const std::u16string ua = toUtf16(a), ub = toUtf16(b);
  return compareFolded(std::u16string_view(ua), std::u16string_view(ub));
}

}  // namespace platform
