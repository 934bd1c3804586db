/*
 * Checks how the buffer grows, refuses oversized requests and empties itself into a string, mostly
 * by watching its capacity and length.
 */
#include "tressel/core/char_builder.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/failure.h"

namespace tressel::core {
namespace {

TEST(CharBuilder, AppendDoublesCapacityWhenFull) {
  CharBuilder buffer(2);
  buffer.append('a');
  buffer.append('b');
  EXPECT_EQ(buffer.capacity(), 2);
  buffer.append('c');
  EXPECT_EQ(buffer.capacity(), 4);
  EXPECT_EQ(std::string(buffer.data(), buffer.length()), "abc");
}

TEST(CharBuilder, EnsureLengthDoublesUntilRoomAndKeepsContent) {
  CharBuilder buffer(4);
  buffer.append('x');
  buffer.ensureLength(3);
  EXPECT_EQ(buffer.capacity(), 4);  // 1 + 3 fits: unchanged
  buffer.ensureLength(20);
  // 1 + 20 needs 21, so 4 doubles through 8 and 16 to 32.
  EXPECT_EQ(buffer.capacity(), 32);
  EXPECT_EQ(buffer.data()[0], 'x');
}

TEST(CharBuilder, RefusesATextBeyondA32BitCountCleanly) {
  CharBuilder buffer(4);
  buffer.append('x');
  // With one character held, the first size overflows a signed 32-bit sum. Cut to 32 bits, the
  // second would become 1 and seem to fit, and the third -1.
  for (std::size_t n : {std::size_t{0x7fffffff}, (std::size_t{1} << 32) + 1, std::size_t{0xffffffff}}) {
    EXPECT_THROW(buffer.ensureLength(n), platform::Failure) << n;
  }
  EXPECT_EQ(buffer.length(), 1);
  EXPECT_EQ(buffer.capacity(), 4);
}

TEST(CharBuilder, WritesOutOnlyWhenLongerThanTheLimit) {
  CharBuilder buffer;
  std::string out;
  buffer.append('a');
  buffer.append('b');
  // A length equal to the limit stays in the buffer.
  buffer.writeOutToIfLongerThan(out, 2);
  EXPECT_EQ(out, "");
  EXPECT_EQ(buffer.length(), 2);
  buffer.writeOutToIfLongerThan(out, 1);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(buffer.length(), 0);
}

}  // namespace
}  // namespace tressel::core
