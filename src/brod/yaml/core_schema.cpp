/*
 * Decides which kind of value a YAML scalar is and rewrites its text in the form that kind prints,
 * so 0x1F and 31 end up with the same kind and text. A plain scalar is tried as null, boolean,
 * integer and float in turn, with string as the fallback; the number helpers answer nullopt when
 * the text is not theirs. A tagged scalar goes through the same steps first, and its tag then
 * confirms or rejects the result. Finite floats are printed by javaDoubleText.
 */
#include "brod/yaml/core_schema.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace brod::yaml {
namespace {

using Kind = YamlNode::Kind;

YamlNode scalar(Kind kind, std::string text) {
  YamlNode node;
  node.kind = kind;
  node.text = std::move(text);
  return node;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Empty text is refused, so a lone "-" does not count as an integer.
bool allOf(std::string_view text, bool (*accept)(char)) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!accept(c)) return false;
  }
  return true;
}

bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Decimal text of an unsigned number written in `base`, of any length:
// integers of the build header may exceed 64 bits and must still print whole.
std::string toDecimal(std::string_view digits, int base) {
  std::string decimal = "0";  // least significant digit first
  for (char c : digits) {
    int carry = digitValue(c);
    // Multiplies the number so far by the base and adds the new digit, one decimal place at a
    // time. For 1F in base 16 the first digit leaves "1"; the second gives 1 * 16 + 15 = 31, which
    // stores 1, carries 3 and leaves "13", reversed to 31 on return. The work grows with the
    // square of the length.
    for (char& d : decimal) {
      int value = (d - '0') * base + carry;
      d = static_cast<char>('0' + value % 10);
      carry = value / 10;
    }
    while (carry > 0) {
      decimal.push_back(static_cast<char>('0' + carry % 10));
      carry /= 10;
    }
  }
  while (decimal.size() > 1 && decimal.back() == '0') decimal.pop_back();
  return std::string(decimal.rbegin(), decimal.rend());
}

std::optional<std::string> integerText(std::string_view text) {
  if (text.size() > 2 && text.substr(0, 2) == "0o" && allOf(text.substr(2), isOctalDigit)) {
    return toDecimal(text.substr(2), 8);
  }
  if (text.size() > 2 && text.substr(0, 2) == "0x" && allOf(text.substr(2), isHexDigit)) {
    return toDecimal(text.substr(2), 16);
  }
  // The sign belongs to the decimal form only: +12 gives 12, while -0x1F is no integer and ends up
  // a string.
  bool negative = false;
  std::string_view digits = text;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (!allOf(digits, isDigit)) return std::nullopt;
  std::string decimal = toDecimal(digits, 10);
  // Zero drops its minus sign, so -0 and 0 give the same text and count as one mapping key.
  return negative && decimal != "0" ? "-" + decimal : decimal;
}

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool isFloatSyntax(std::string_view text) {
  std::size_t i = 0;
  auto digitsFrom = [&](std::size_t from) {
    std::size_t j = from;
    while (j < text.size() && isDigit(text[j])) ++j;
    return j - from;
  };
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  if (i < text.size() && text[i] == '.') {
    std::size_t n = digitsFrom(i + 1);
    if (n == 0) return false;
    i += 1 + n;
  } else {
    std::size_t n = digitsFrom(i);
    if (n == 0) return false;
    i += n;
    if (i < text.size() && text[i] == '.') i += 1 + digitsFrom(i + 1);
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t n = digitsFrom(i);
    if (n == 0) return false;
    i += n;
  }
  return i == text.size();
}

std::optional<std::string> floatText(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body == ".inf" || body == ".Inf" || body == ".INF") {
    return negative ? "-Infinity" : "Infinity";
  }
  // Compared with the whole text, not the body without its sign: +.nan goes on to the syntax
  // check, fails there and becomes a string.
  if (text == ".nan" || text == ".NaN" || text == ".NAN") return "NaN";
  if (!isFloatSyntax(text)) return std::nullopt;
  // strtod accepts every text of the float syntax above ("1." and ".5" included).
  return javaDoubleText(std::strtod(std::string(text).c_str(), nullptr));
}

}  // namespace

YamlNode resolvePlainScalar(std::string_view text) {
  if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL") {
    return YamlNode{};
  }
  if (text == "true" || text == "True" || text == "TRUE") return scalar(Kind::Boolean, "true");
  if (text == "false" || text == "False" || text == "FALSE") return scalar(Kind::Boolean, "false");
  // Integer must come before float, because isFloatSyntax also accepts bare digits: 12 would
  // otherwise become 12.0.
  if (auto integer = integerText(text)) return scalar(Kind::Integer, *integer);
  if (auto number = floatText(text)) return scalar(Kind::Float, *number);
  return scalar(Kind::String, std::string(text));
}

YamlNode resolveTaggedScalar(std::string_view tag, std::string_view text) {
  constexpr std::string_view kPrefix = "tag:yaml.org,2002:";
  if (tag.substr(0, kPrefix.size()) == kPrefix) {
    std::string_view name = tag.substr(kPrefix.size());
    YamlNode resolved = resolvePlainScalar(text);
    // A tag holds only if the plain reading agrees: int on 12 gives an integer, int on 1.5 gives
    // the string 1.5. A decimal integer also fits float and is then printed as one, 12 becoming
    // 12.0.
    bool fits = (name == "null" && resolved.kind == Kind::Null) || (name == "bool" && resolved.kind == Kind::Boolean) ||
                (name == "int" && resolved.kind == Kind::Integer) ||
                (name == "float" && (resolved.kind == Kind::Float || resolved.kind == Kind::Integer));
    if (fits && name == "float" && resolved.kind == Kind::Integer) {
      return scalar(Kind::Float, javaDoubleText(std::strtod(std::string(text).c_str(), nullptr)));
    }
    if (fits) return resolved;
  }
  return scalar(Kind::String, std::string(text));
}

std::string javaDoubleText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // Zero must return here: its magnitude lies below the plain range, so it would print with an
  // exponent, as 0.0E0.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

  // Shortest round-trip digits in scientific form, e.g. "1.7e+01".
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  std::string sign;
  if (sci[0] == '-') {
    sign = "-";
    sci.remove_prefix(1);
  }
  std::size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());

  double magnitude = std::fabs(value);
  if (magnitude >= 1e-3 && magnitude < 1e7) {
    std::string whole, fraction;
    if (exponent >= 0) {
      // The exponent tells where the point goes among the digits. 1.5e+06 has digits 15 and
      // exponent 6, so they are padded to seven and give 1500000.0.
      std::size_t wholeLength = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() < wholeLength) digits.append(wholeLength - digits.size(), '0');
      whole = digits.substr(0, wholeLength);
      fraction = digits.substr(wholeLength);
    } else {
      whole = "0";
      // Puts -exponent - 1 zeros after the point: 1.23e-03 gets two, giving 0.00123.
      fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    if (fraction.empty()) fraction = "0";
    return sign + whole + "." + fraction;
  }
  std::string fraction = digits.size() > 1 ? digits.substr(1) : "0";
  return sign + digits.substr(0, 1) + "." + fraction + "E" + std::to_string(exponent);
}

}  // namespace brod::yaml
