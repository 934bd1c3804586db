#include "dirizada/cache/loggers/progress_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dirizada::cache::loggers {

std::string formatFixed(double value, int decimals) {
  std::string text;
  appendFixed(text, value, decimals);
  return text;
}

std::string formatFixed(double value, int decimals, std::size_t width) {
  std::string text;
  appendFixed(text, value, decimals, width);
  return text;
}

void appendFixed(std::string& text, double value, int decimals, std::size_t width) {
  const std::size_t start = text.size();
  if (std::isnan(value)) {
    text += "NaN";
  } else if (std::isinf(value)) {
    text += value > 0 ? "Infinity" : "-Infinity";
  } else {
    // "d.ddde±x" (or "de±x"): the significant digits, and from the exponent
    // where the decimal point goes among them.
    char buffer[32];
    const char* const end =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
    const char* const e = std::find(static_cast<const char*>(buffer), end, 'e');
    char significant[24];
    std::size_t count = 0;
    significant[count++] = buffer[0];
    for (const char* digit = buffer + 2; digit < e; ++digit) significant[count++] = *digit;
    long exponent = 0;
    for (const char* digit = e + 2; digit < end; ++digit) exponent = exponent * 10 + (*digit - '0');
    if (e[1] == '-') exponent = -exponent;
    // A value below 1 reads as zeros before its first significant digit.
    long point = exponent + 1;
    const long leadingZeros = point <= 0 ? 1 - point : 0;
    if (point <= 0) point = 1;
    const auto digitAt = [&](long index) {
      const long at = index - leadingZeros;
      return at < 0 || at >= static_cast<long>(count) ? '0' : significant[at];
    };
    if (std::signbit(value)) text += '-';
    const std::size_t digits = text.size();
    const long keep = point + decimals;
    for (long index = 0; index < keep; ++index) text += digitAt(index);
    if (digitAt(keep) >= '5') {
      std::size_t at = text.size();
      while (at > digits && text[at - 1] == '9') text[--at] = '0';
      if (at == digits) {
        text.insert(digits, 1, '1');
        ++point;
      } else {
        ++text[at - 1];
      }
    }
    if (decimals > 0) text.insert(digits + static_cast<std::size_t>(point), 1, '.');
  }
  if (const std::size_t length = text.size() - start; length < width) text.insert(start, width - length, ' ');
}

double displayedFraction(double fraction) {
  if (std::isnan(fraction)) return 1.0;
  return std::clamp(fraction, 0.0, 1.0);
}

}  // namespace dirizada::cache::loggers
