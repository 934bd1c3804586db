#include "platform/char_class.h"

#include "platform/code_point_table.h"
#include "platform/text.h"

namespace platform {
namespace {

struct UnitRange {
  char16_t first, last;
};

// Every `stride`-th unit from `first` to `last` lowers to itself plus `delta`.
struct LowerRun {
  char16_t first, last;
  int stride, delta;
};

#include "platform/char_class_tables.inc"

}  // namespace

// ASCII is answered directly; it is nearly all the text these see.

bool isDecimalDigit(char16_t unit) { return decimalDigitValue(unit) >= 0; }

int decimalDigitValue(char16_t unit) {
  if (unit < 0x80) return unit >= u'0' && unit <= u'9' ? unit - u'0' : -1;
  // Every run of decimal digits in the BMP starts at a zero and has ten members per script.
  const UnitRange* row = findCodePointRow(kDecimalDigits, unit);
  return row ? (unit - row->first) % 10 : -1;
}

bool isUpperCase(char16_t unit) {
  if (unit < 0x80) return unit >= u'A' && unit <= u'Z';
  return findCodePointRow(kUppercase, unit) != nullptr;
}

bool isLowerCase(char16_t unit) {
  if (unit < 0x80) return unit >= u'a' && unit <= u'z';
  return findCodePointRow(kLowercase, unit) != nullptr;
}

char16_t toLowerCase(char16_t unit) {
  if (unit < 0x80) return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
  const LowerRun* run = findCodePointRow(kToLower, unit);
  if (run == nullptr || (unit - run->first) % run->stride != 0) return unit;
  return static_cast<char16_t>(unit + run->delta);
}

// Besides the ASCII capitals only U+017F (long s) upper-cases to one of the
// ASCII letters, so it matches "s" too.
bool equalsIgnoreCaseWord(std::string_view text, std::u16string_view lowerWord) {
  const std::u16string units = toUtf16(text);
  if (units.size() != lowerWord.size()) return false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i] == u'\u017F' ? u's' : toLowerCase(units[i]);
    if (unit != lowerWord[i]) return false;
  }
  return true;
}

}  // namespace platform
