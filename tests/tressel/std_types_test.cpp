/*
 * Checks the text forms of the library's value types: which strings fromString accepts, what it
 * keeps of them, and what is printed back. Malformed text must raise a platform::Failure.
 */
#include "tressel/std_types.h"

#include <gtest/gtest.h>

#include "platform/failure.h"

namespace tressel {
namespace {

TEST(Uuid, ParsesAndPrintsTheHexForm) {
  // The upper-case E is accepted but printed in lower case. The first 16 hex digits become
  // mostSigBits and the other 16 leastSigBits.
  const Uuid uuid = Uuid::fromString("123E4567-e89b-12d3-a456-426614174000");
  EXPECT_EQ(uuid.mostSigBits, 0x123e4567e89b12d3ULL);
  EXPECT_EQ(uuid.leastSigBits, 0xa456426614174000ULL);
  EXPECT_EQ(uuid.toString(), "123e4567-e89b-12d3-a456-426614174000");
  // In order: empty, without hyphens, a last digit that is not hex, and an underscore where a
  // hyphen belongs.
  for (const char* bad : {"", "123e4567e89b12d3a456426614174000", "123e4567-e89b-12d3-a456-42661417400g",
                          "123e4567-e89b-12d3-a456_426614174000"}) {
    EXPECT_THROW(Uuid::fromString(bad), platform::Failure) << bad;
  }
}

TEST(BigInt, KeepsCanonicalDecimalText) {
  // Plus signs, leading zeros and the sign of zero are dropped, so equal numbers have equal text.
  // The last number has 30 digits, more than a 64-bit integer could hold.
  const std::pair<const char*, const char*> cases[] = {
      {"0", "0"},
      {"-0", "0"},
      {"+12", "12"},
      {"007", "7"},
      {"-00123456789012345678901234567890", "-123456789012345678901234567890"}};
  for (const auto& [text, canonical] : cases) EXPECT_EQ(BigInt::fromString(text).text, canonical) << text;
  for (const char* bad : {"", "-", "1.5", "12a", " 1"}) EXPECT_THROW(BigInt::fromString(bad), platform::Failure) << bad;
}

TEST(BigDecimal, AcceptsDecimalSyntaxOnly) {
  // Unlike BigInt, the text is kept exactly as given. A digit is needed on at least one side of
  // the point, and after an exponent mark.
  for (const char* good : {"0", "-1.5", "+.5", "5.", "1e10", "1.25E-3"}) {
    EXPECT_EQ(BigDecimal::fromString(good).text, good);
  }
  for (const char* bad : {"", ".", "-", "1e", "1e+", "1.2.3", "NaN", "1 "}) {
    EXPECT_THROW(BigDecimal::fromString(bad), platform::Failure) << bad;
  }
}

TEST(Duration, TextForms) {
  // A finite duration is its bare nanosecond count, without a unit, so "1s" is refused below.
  const std::pair<Duration, const char*> cases[] = {
      {Duration{Duration::Kind::kInf, {}}, "inf"},
      {Duration{Duration::Kind::kMinusInf, {}}, "-inf"},
      {Duration{Duration::Kind::kUndefined, {}}, "undef"},
      {Duration{Duration::Kind::kFinite, std::chrono::nanoseconds(-1500)}, "-1500"},
  };
  for (const auto& [duration, text] : cases) {
    EXPECT_EQ(duration.toString(), text);
    EXPECT_EQ(Duration::fromString(text), duration);
  }
  for (const char* bad : {"", "1s", "infinite"}) EXPECT_THROW(Duration::fromString(bad), platform::Failure) << bad;
}

}  // namespace
}  // namespace tressel
