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
  EXPECT_EQ(buffer.capacity(), 32);
  EXPECT_EQ(buffer.data()[0], 'x');
}

TEST(CharBuilder, RefusesATextBeyondA32BitCountCleanly) {
  CharBuilder buffer(4);
  buffer.append('x');
  EXPECT_THROW(buffer.ensureLength(std::numeric_limits<std::int32_t>::max()), platform::Failure);
  EXPECT_EQ(buffer.length(), 1);
}

TEST(CharBuilder, WritesOutOnlyWhenLongerThanTheLimit) {
  CharBuilder buffer;
  std::string out;
  buffer.append('a');
  buffer.append('b');
  buffer.writeOutToIfLongerThan(out, 2);
  EXPECT_EQ(out, "");
  EXPECT_EQ(buffer.length(), 2);
  buffer.writeOutToIfLongerThan(out, 1);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(buffer.length(), 0);
}

}  // namespace
}  // namespace tressel::core
