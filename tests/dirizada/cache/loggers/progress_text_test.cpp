// Byte counts, percentages and cut lines of the progress output.

#include "dirizada/cache/loggers/progress_text.h"

#include <gtest/gtest.h>

#include "dirizada/cache/loggers/progress_bar_refresh_display.h"
#include "dirizada/cache/loggers/refresh_display.h"

namespace dirizada::cache::loggers {
namespace {

// A count below one unit prints bare, as in "1023B"; from one unit on it gets one decimal and a
// space. The unit is chosen before rounding: 1048575 bytes are 1023.999 KiB, so the unit stays KiB
// and the number rounds to 1024.0. 2^40 - 1 fits a double exactly and stays in GiB, while 2^60 - 1
// converts to 2^60 itself and so shows as 1.0 EiB.
TEST(ByteCount, UnitsOf1024AndOf1000) {
  struct Case {
    std::int64_t bytes;
    bool si;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0, false, "0B"},
           {512, false, "512B"},
           {1023, false, "1023B"},
           {1024, false, "1.0 KiB"},
           {1280, false, "1.3 KiB"},  // 1.25 rounds half up
           {1536, false, "1.5 KiB"},
           {1048575, false, "1024.0 KiB"},
           {1048576, false, "1.0 MiB"},
           {2 * 1048576, false, "2.0 MiB"},
           {1073741824, false, "1.0 GiB"},
           {INT64_MAX, false, "8.0 EiB"},
           // Next to a power the unit is still chosen as it always was.
           {1099511627775, false, "1024.0 GiB"},
           {1099511627776, false, "1.0 TiB"},
           // A count that converts to the power itself shows as the power.
           {1152921504606846975, false, "1.0 EiB"},
           {1152921504606846976, false, "1.0 EiB"},
           {999999, true, "1000.0 kB"},
           {1000000000000000000, true, "1.0 EB"},
           {999, true, "999B"},
           {1000, true, "1.0 kB"},
           {1500000, true, "1.5 MB"},
       }) {
    EXPECT_EQ(ProgressBarRefreshDisplay::byteCount(c.bytes, c.si), c.text) << c.bytes << (c.si ? " si" : "");
  }
}

// Rounding starts from the shortest decimal that reads back as the same double. 1.005 is stored
// slightly below its written value, so rounding the binary value would give 1.00 where 1.01 is
// expected. Negative ties move away from zero: -1.25 becomes -1.3.
TEST(FormatFixed, RoundsTheShortestDecimalFormHalfUp) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0.0, 1, "0.0"},
           {42.0, 1, "42.0"},
           {99.9, 1, "99.9"},
           {0.05, 1, "0.1"},
           {1.005, 2, "1.01"},
           {0.125, 2, "0.13"},
           {9.96, 1, "10.0"},
           {99.95, 1, "100.0"},
           {100.0, 2, "100.00"},
           {42.0 / 99.0 * 100, 2, "42.42"},
           {1e-7, 2, "0.00"},
           {-1.25, 1, "-1.3"},
           // The shortest form rounds, not the binary value below it.
           {0.15, 1, "0.2"},
           {2.675, 2, "2.68"},
           {1023.96, 1, "1024.0"},
           {0.05, 2, "0.05"},
           {7.0, 0, "7"},
       }) {
    EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value;
  }
  // The third argument is a minimum width, filled with blanks on the left: "42.0" has four
  // characters and gets one blank, "100.0" already fills five.
  EXPECT_EQ(formatFixed(42.0, 1, 5), " 42.0");
  EXPECT_EQ(formatFixed(100.0, 1, 5), "100.0");
}

TEST(DisplayedFraction, KeepsBarsWithinTheirCells) {
  EXPECT_EQ(displayedFraction(0.5), 0.5);
  EXPECT_EQ(displayedFraction(1.7), 1.0);
  EXPECT_EQ(displayedFraction(-0.2), 0.0);
  EXPECT_EQ(displayedFraction(1.0 / 0.0), 1.0);
  // NaN counts as full. It fails every ordering comparison, so in a clamp the order of the bound
  // checks can decide the result.
  EXPECT_EQ(displayedFraction(0.0 / 0.0), 1.0);
}

// A text that is too long keeps width - 1 units and ends in the ellipsis: "abcdef" at 4 gives
// three letters and the mark. Widths of 1 and less leave the ellipsis alone. Two emoji and "x"
// make five units; at width 4 three are kept, which splits the second emoji, and its lone half
// shows as "?".
TEST(Truncated, CutsToTheWidthInUtf16UnitsWithAnEllipsis) {
  struct Case {
    const char* text;
    int width;
    const char* cut;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"abcdef", 6, "abcdef"},
           {"abcdef", 7, "abcdef"},
           {"abcdef", 4, "abc\u2026"},
           {"abcdef", 1, "\u2026"},
           {"abcdef", 0, "\u2026"},
           {"abcdef", -3, "\u2026"},
           {"", 0, ""},
           // "é" is one unit, "😀" (U+1F600) two.
           {"h\u00e9llo", 5, "h\u00e9llo"},
           {"h\u00e9llo!", 5, "h\u00e9ll\u2026"},
           {"\U0001F600\U0001F600", 4, "\U0001F600\U0001F600"},
           {"\U0001F600\U0001F600x", 4, "\U0001F600?\u2026"},
           {"https://repo.example/a/very/long/path/artifact-1.0.jar", 20, "https://repo.exampl\u2026"},
       }) {
    EXPECT_EQ(RefreshDisplay::truncated(c.text, c.width), c.cut) << c.text << " at " << c.width;
  }
}

}  // namespace
}  // namespace dirizada::cache::loggers
