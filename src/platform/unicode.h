#pragma once
// Java's Character classes and case mappings over single UTF-16 code units,
// and the root locale's full case mappings of texts, from tables generated
// out of the Unicode Character Database (scripts/gen-char-class-tables). A
// separate library from `platform`, as only resolver-side code needs them.

#include <string>
#include <string_view>

namespace platform {

/// Character.isLetter(char): general category Lu, Ll, Lt, Lm or Lo.
bool isLetter(char16_t unit);
/// Character.isDigit(char): general category Nd, in any script.
bool isDigit(char16_t unit);
/// Character.isLetterOrDigit(char).
bool isLetterOrDigit(char16_t unit);
/// The decimal value of a digit unit (0 to 9), -1 for a unit that is no digit.
int digitValue(char16_t unit);

/// String.toLowerCase(Locale.ROOT): the language-neutral full lower-case mapping.
std::u16string toLowerCaseRoot(std::u16string_view text);
/// String.toUpperCase(Locale.ROOT): the language-neutral full upper-case mapping.
std::u16string toUpperCaseRoot(std::u16string_view text);
/// String.compareToIgnoreCase over UTF-8 texts: unit by unit, a differing pair
/// is folded to upper and then to lower case; only the sign is meaningful.
int compareToIgnoreCase(std::string_view a, std::string_view b);

}  // namespace platform
