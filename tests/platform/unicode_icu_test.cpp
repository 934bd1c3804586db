// The generated Unicode tables against ICU, the library they replace, for
// every code point: a table generated from another Unicode version, or a
// mapping the generator reads wrongly, shows here.

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <initializer_list>
#include <string>

#include "platform/char_class.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace platform {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

std::u16string utf16(std::initializer_list<char32_t> codePoints) {
  std::u16string out;
  for (const char32_t c : codePoints) {
    const Utf16Units units = utf16UnitsOf(c);
    out.append(units.units, units.count);
  }
  return out;
}

using IcuCaseMapping = decltype(&u_strToLower);

std::u16string icuMapped(IcuCaseMapping mapping, const std::u16string& text) {
  UChar out[32];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      mapping(out, 32, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), "", &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  return std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<std::size_t>(length));
}

bool icuIsLetter(char32_t c) {
  switch (u_charType(static_cast<UChar32>(c))) {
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

TEST(UnicodeTablesAgainstIcu, ClassesOfEveryCodeUnit) {
  int mismatches = 0;
  for (char32_t c = 0; c <= 0xFFFF && mismatches < 20; ++c) {
    const auto unit = static_cast<char16_t>(c);
    const auto cp = static_cast<UChar32>(c);
    const bool digit = u_charType(cp) == U_DECIMAL_DIGIT_NUMBER;
    const int value = digit ? u_charDigitValue(cp) : -1;
    const char16_t lowered = u_tolower(cp) > 0xFFFF ? unit : static_cast<char16_t>(u_tolower(cp));
    const bool same = isLetter(unit) == icuIsLetter(c) && isDigit(unit) == digit && digitValue(unit) == value &&
                      isDecimalDigit(unit) == digit && decimalDigitValue(unit) == value &&
                      isUpperCase(unit) == static_cast<bool>(u_isUUppercase(cp)) &&
                      isLowerCase(unit) == static_cast<bool>(u_isULowercase(cp)) && toLowerCase(unit) == lowered;
    if (!same) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << static_cast<int>(c);
    }
  }
}

// Each code point alone, and in the places that decide a capital sigma's
// form: between a cased letter and it (where an ignorable one is skipped),
// and after it (where a cased one keeps the sigma inside a word).
TEST(UnicodeTablesAgainstIcu, CaseMappingsOfEveryCodePoint) {
  int mismatches = 0;
  for (char32_t c = 0; c <= kLastCodePoint && mismatches < 20; ++c) {
    if (isSurrogate(c)) continue;
    const std::u16string alone = utf16({c});
    // Upper-casing in the root locale reads no context, so one text serves it.
    const std::u16string lowered[] = {alone, utf16({U'A', c, U'\u03A3'}), utf16({U'A', U'\u03A3', c})};
    bool same = toUpperCaseRoot(alone) == icuMapped(u_strToUpper, alone);
    for (const std::u16string& text : lowered) same = same && toLowerCaseRoot(text) == icuMapped(u_strToLower, text);
    if (!same) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << static_cast<int>(c);
    }
  }
}

TEST(UnicodeTablesAgainstIcu, CompareToIgnoreCaseOfEveryUnitAgainstItsFoldings) {
  // compareToIgnoreCase folds through the simple mappings; a unit compared
  // with its own simple upper and lower case is equal wherever ICU says those
  // are single units.
  int mismatches = 0;
  for (char32_t c = 0x80; c <= 0xFFFF && mismatches < 20; ++c) {
    if (isSurrogate(c)) continue;
    const auto up = static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
    if (up > 0xFFFF || isSurrogate(up)) continue;
    const std::string a = fromUtf16(utf16({c})), b = fromUtf16(utf16({up}));
    if (compareToIgnoreCase(a, b) != 0) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << static_cast<int>(c);
    }
  }
}

}  // namespace
}  // namespace platform
