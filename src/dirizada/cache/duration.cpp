/*
 * Parses duration settings into a count of nanoseconds or a special kind, and turns them back into
 * text. parse drops white space, matches the special names, then splits the rest at its trailing
 * letters into a number and a unit. Whole numbers stay in exact integer arithmetic; what parseLong
 * refuses is tried as a double and rounded. Text that fits no form or exceeds the range comes back
 * as a Left.
 */
#include "dirizada/cache/duration.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace dirizada::cache {
namespace {

constexpr std::string_view kMicro = "\xC2\xB5";  // the micro sign

bool isWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1C && c <= 0x1F); }

// Nanoseconds per unit word: the first label of each list is a word by
// itself, the others also with "s" appended.
std::optional<std::int64_t> unitNanos(std::string_view unit) {
  struct Unit {
    std::int64_t nanos;
    std::string_view first;
    std::string_view others[2];
  };
  static const Unit kUnits[] = {
      {86400000000000, "d", {"day", ""}},        {3600000000000, "h", {"hr", "hour"}},
      {60000000000, "m", {"min", "minute"}},     {1000000000, "s", {"sec", "second"}},
      {1000000, "ms", {"milli", "millisecond"}}, {1000, "\xC2\xB5s", {"micro", "microsecond"}},
      {1, "ns", {"nano", "nanosecond"}},
  };
  for (const Unit& candidate : kUnits) {
    if (unit == candidate.first) return candidate.nanos;
    for (const std::string_view label : candidate.others) {
      // The empty filler label must be skipped: it would equal a missing unit, and with the "s"
      // rule it would turn "5s" into five days.
      if (label.empty()) continue;
      if (unit == label || (unit.size() == label.size() + 1 && unit.starts_with(label) && unit.back() == 's')) {
        return candidate.nanos;
      }
    }
  }
  return std::nullopt;
}

// Where the trailing run of letters starts.
std::size_t unitStart(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0) {
    const char c = text[start - 1];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      --start;
    } else if (start >= 2 && text.substr(start - 2, 2) == kMicro) {
      // The micro sign takes two bytes in UTF-8, so both are stepped over: in "5µs" the start
      // moves from 4 to 3 and then to 1.
      start -= 2;
    } else {
      break;
    }
  }
  return start;
}

std::optional<std::int64_t> parseLong(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::size_t digits = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (digits == text.size()) return std::nullopt;
  for (std::size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  // Overflow is told apart from a genuine limit value only by errno, which must be cleared first
  // or an older ERANGE would refuse a good number.
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  return value;
}

std::optional<double> parseDouble(const std::string& text) {
  // strtod also reads hexadecimal numbers, so text with their marker letters is turned away first.
  if (text.empty() || text.find_first_of("xXpP") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string Duration::toString() const {
  switch (kind) {
    case Kind::PlusInf:
      return "Duration.Inf";
    case Kind::MinusInf:
      return "Duration.MinusInf";
    case Kind::Undefined:
      return "Duration.Undefined";
    case Kind::Finite:
      break;
  }
  return std::to_string(nanos) + " ns";
}

util::Either<std::string, Duration> Duration::parse(std::string_view text) {
  const auto refuse = [&] { return util::Left("format error " + std::string(text)); };
  // Zeros alone, such as "0" or "000", need no unit; empty text goes on and is refused for lack of
  // one.
  if (!text.empty() && text.find_first_not_of('0') == std::string_view::npos) return util::Right(ofNanos(0));
  std::string squeezed;
  for (const char c : text) {
    if (!isWhiteSpace(c)) squeezed += c;
  }
  if (squeezed == "Inf" || squeezed == "PlusInf" || squeezed == "+Inf" || squeezed == "Duration.Inf") {
    return util::Right(Duration{Kind::PlusInf, 0});
  }
  if (squeezed == "MinusInf" || squeezed == "-Inf" || squeezed == "Duration.MinusInf") {
    return util::Right(Duration{Kind::MinusInf, 0});
  }
  if (squeezed == "Duration.Undefined") return util::Right(Duration{Kind::Undefined, 0});
  const std::size_t start = unitStart(squeezed);
  const std::optional<std::int64_t> perUnit = unitNanos(std::string_view(squeezed).substr(start));
  if (!perUnit) return refuse();
  const std::string value = squeezed.substr(0, start);
  if (const auto whole = parseLong(value)) {
    // Dividing the limit avoids the overflow that multiplying first could cause: at 86400000000000
    // ns a day, 106751 days fit and 106752 do not.
    if (*whole > std::numeric_limits<std::int64_t>::max() / *perUnit ||
        *whole < -(std::numeric_limits<std::int64_t>::max() / *perUnit)) {
      return refuse();
    }
    return util::Right(ofNanos(*whole * *perUnit));
  }
  const std::optional<double> fraction = parseDouble(value);
  if (!fraction || std::isnan(*fraction)) return refuse();
  const double nanos = *fraction * static_cast<double>(*perUnit);
  // The bound is two to the power 63, beyond which the cast below would be undefined. An infinite
  // product, as from "1e999s", is refused here too.
  if (!(std::fabs(nanos) < 9.2233720368547758e18)) return refuse();
  // Halves round upward: "1.5ns" gives 2 and "-1.5ns" gives -1.
  return util::Right(ofNanos(static_cast<std::int64_t>(std::floor(nanos + 0.5))));
}

}  // namespace dirizada::cache
