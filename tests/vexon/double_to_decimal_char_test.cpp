/*
 * Checks the decimal text of doubles against a large table read from a fixture file and a short
 * table of layout edges. Both go through one helper that formats into a local buffer and supplies
 * the fixed words for results other than a finite nonzero number. The fixture directory comes from
 * the environment variable BROD_TEST_FIXTURES.
 */
#include "vexon/double_to_decimal_char.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace vexon {
namespace {

// The text of any double as the JVM's Double.toString writes it.
std::string textOf(double v) {
  char buffer[DoubleToDecimalChar::kMaxChars + 8];
  DoubleToDecimalChar formatter(buffer);
  switch (formatter.toDecimal(v)) {
    case DoubleToDecimalChar::kFinite:
      // The text is taken by the formatter's own length, so nothing here relies on a terminating
      // NUL.
      return std::string(buffer, formatter.length());
    case DoubleToDecimalChar::kPlusZero:
      return "0.0";
    case DoubleToDecimalChar::kMinusZero:
      return "-0.0";
    case DoubleToDecimalChar::kPlusInfinity:
      return "Infinity";
    case DoubleToDecimalChar::kMinusInfinity:
      return "-Infinity";
    default:
      return "NaN";
  }
}

TEST(DoubleToDecimalChar, MatchesEveryRowOfTheJdkFixture) {
  const char* fixtures = std::getenv("BROD_TEST_FIXTURES");
  // Must stop the test here, because building a std::string from a null pointer is undefined.
  ASSERT_NE(fixtures, nullptr);
  std::ifstream rows(std::string(fixtures) + "/double-to-string.tsv");
  ASSERT_TRUE(rows) << "fixture file missing";
  std::string line;
  int checked = 0, mismatches = 0;
  while (std::getline(rows, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    std::uint64_t bits = 0;
    // Rows give the double as its 64 bits in hex, so no decimal parsing can round the input:
    // 3ff8000000000000 is exactly 1.5.
    std::from_chars(line.data(), line.data() + tab, bits, 16);
    const std::string expected = line.substr(tab + 1);
    const std::string actual = textOf(std::bit_cast<double>(bits));
    // Every mismatch is counted, but only the first 20 are reported, to keep a broad failure
    // readable.
    if (actual != expected && ++mismatches <= 20) {
      ADD_FAILURE() << "bits " << line.substr(0, tab) << ": expected " << expected << ", got " << actual;
    }
    ++checked;
  }
  EXPECT_EQ(mismatches, 0);
  // Pins the number of rows, since a truncated fixture would otherwise pass with no mismatches.
  // Update it whenever rows are added or removed.
  EXPECT_EQ(checked, 38389);
}

TEST(DoubleToDecimalChar, LayoutExamples) {
  // Plain notation covers magnitudes from 0.001 up to but not including 1e7, hence the pairs on
  // either side: 9999999.5 stays plain and 10000000.5 becomes 1.00000005E7. At least one digit
  // follows the point, so twice the smallest double, about 9.88E-324, prints as 9.9E-324 rather
  // than a one-digit 1E-323.
  const std::pair<double, const char*> cases[] = {
      {0.1, "0.1"},
      {-0.1, "-0.1"},
      {1.5, "1.5"},
      {100.25, "100.25"},
      {123.0, "123.0"},
      {1234567.5, "1234567.5"},
      {9999999.5, "9999999.5"},
      {10000000.5, "1.00000005E7"},
      {12345678.5, "1.23456785E7"},
      {1e7, "1.0E7"},
      {0.001, "0.001"},
      {0.00123, "0.00123"},
      {0.000999, "9.99E-4"},
      {0.0001, "1.0E-4"},
      {1e-7, "1.0E-7"},
      {-1e-7, "-1.0E-7"},
      {2.0 / 3, "0.6666666666666666"},
      {1e19, "1.0E19"},
      {9223372036854775808.0, "9.223372036854776E18"},
      {1152921504606846976.0, "1.152921504606847E18"},  // 2^60, irregular spacing
      {std::numeric_limits<double>::max(), "1.7976931348623157E308"},
      {std::numeric_limits<double>::min(), "2.2250738585072014E-308"},
      {std::numeric_limits<double>::denorm_min(), "4.9E-324"},
      {2 * std::numeric_limits<double>::denorm_min(), "9.9E-324"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(textOf(value), text);
}

}  // namespace
}  // namespace vexon
