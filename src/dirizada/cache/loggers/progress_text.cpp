#include "dirizada/cache/loggers/progress_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace dirizada::cache::loggers {

std::string formatFixed(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
  // "d.ddde±x": the digits and where the decimal point goes among them.
  const std::string text(buffer, end);
  const std::size_t e = text.find('e');
  std::string digits = text.substr(0, 1) + (e > 1 ? text.substr(2, e - 2) : "");
  long point = std::strtol(text.c_str() + e + 1, nullptr, 10) + 1;
  if (point <= 0) {
    digits.insert(0, static_cast<std::size_t>(1 - point), '0');
    point = 1;
  }
  const auto keep = static_cast<std::size_t>(point + decimals);
  if (digits.size() <= keep) digits.append(keep + 1 - digits.size(), '0');
  const bool roundUp = digits[keep] >= '5';
  digits.resize(keep);
  if (roundUp) {
    std::size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(0, 1, '1');
      ++point;
    } else {
      ++digits[i - 1];
    }
  }
  std::string result = std::signbit(value) ? "-" : "";
  result += digits.substr(0, static_cast<std::size_t>(point));
  if (decimals > 0) result.append(".").append(digits, static_cast<std::size_t>(point));
  return result;
}

std::string formatFixed(double value, int decimals, std::size_t width) {
  std::string text = formatFixed(value, decimals);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

double displayedFraction(double fraction) {
  if (std::isnan(fraction)) return 1.0;
  return std::clamp(fraction, 0.0, 1.0);
}

}  // namespace dirizada::cache::loggers
