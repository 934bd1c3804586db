#include "dirizada/cache/loggers/progress_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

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

namespace {

// The texts round the shortest decimal form of the value, which costs a
// shortest-digits conversion. Scaling the value itself gives the same
// digits unless its scaled fraction lies so close to one half that the
// shortest form and the binary value could round apart; those few take the
// conversion. Appends nothing and returns false for them.
bool appendScaledAndRounded(std::string& text, double value, int decimals) {
  constexpr double kPowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (decimals < 0 || decimals >= static_cast<int>(std::size(kPowersOfTen))) return false;
  const double scaled = std::fabs(value) * kPowersOfTen[decimals];
  // Below 2^50 the integer part is exact, and the shortest form and the
  // product each lie within scaled * 2^-52 of the scaled binary value.
  if (!(scaled < 0x1p50)) return false;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) <= scaled * 0x1p-48) return false;
  const auto rounded = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  char digits[24];
  const auto count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, rounded).ptr - digits);
  const auto places = static_cast<std::size_t>(decimals);
  if (std::signbit(value)) text += '-';
  // At least one digit before the point: 5 at two places is "0.05".
  if (count <= places) {
    text += '0';
    if (places > 0) text += '.';
    text.append(places - count, '0');
    text.append(digits, count);
    return true;
  }
  text.append(digits, count - places);
  if (places > 0) {
    text += '.';
    text.append(digits + count - places, places);
  }
  return true;
}

}  // namespace

void appendFixed(std::string& text, double value, int decimals, std::size_t width) {
  const std::size_t start = text.size();
  if (std::isnan(value)) {
    text += "NaN";
  } else if (std::isinf(value)) {
    text += value > 0 ? "Infinity" : "-Infinity";
  } else if (!appendScaledAndRounded(text, value, decimals)) {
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
