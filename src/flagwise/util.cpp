/*
 * Rewrites names into a lower-case form with separators and quotes tokens as escaped literals;
 * each function works on its arguments alone and keeps no state.
 */
#include "flagwise/util.h"

#include <cstdio>

#include "platform/char_class.h"
#include "platform/text.h"

namespace flagwise {

std::optional<std::string> Util::baseNameMapper(std::string_view name, char separator) {
  enum class CharClass { kStart, kLower, kUpper, kDigit, kOther };
  // Only the class of the previous character decides on a separator, so runs of capitals or digits
  // stay together: with "-", fooBar12 gives foo-bar-12 and HTTPServer gives httpserver. Starting
  // at kStart keeps a separator from coming first.
  CharClass previous = CharClass::kStart;
  std::u16string out;
  for (const char16_t c : platform::toUtf16(name)) {
    if (platform::isDecimalDigit(c)) {
      if (previous == CharClass::kLower || previous == CharClass::kUpper) out += char16_t(separator);
      out += c;
      previous = CharClass::kDigit;
    } else if (platform::isUpperCase(c)) {
      if (previous == CharClass::kLower || previous == CharClass::kDigit) out += char16_t(separator);
      out += platform::toLowerCase(c);
      previous = CharClass::kUpper;
    } else if (platform::isLowerCase(c)) {
      out += c;
      previous = CharClass::kLower;
    } else {
      out += c;
      // No separator follows such a character: foo_Bar becomes foo_bar.
      previous = CharClass::kOther;
    }
  }
  return platform::fromUtf16(out);
}

std::optional<std::string> Util::kebabCaseNameMapper(std::string_view name) { return baseNameMapper(name, '-'); }

std::optional<std::string> Util::nullNameMapper(std::string_view) { return std::nullopt; }

std::string Util::literalize(std::string_view token) {
  std::string out = "\"";
  for (const char c : token) {
    switch (c) {
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there
        // and pass this test.
        if (static_cast<unsigned char>(c) < 0x20) {
          // Room for the backslash, the u, four hex digits and the terminating null.
          char escape[7];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;  // UTF-8 bytes of characters from U+007F on are copied unchanged
        }
    }
  }
  return out + "\"";
}

}  // namespace flagwise
