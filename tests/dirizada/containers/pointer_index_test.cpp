#include "dirizada/containers/pointer_index.h"

#include <gtest/gtest.h>

#include <vector>

namespace dirizada::containers {
namespace {

// Far more addresses than the table first has room for, met twice each:
// numbers follow first appearance through every growth, and repeats keep
// their number.
TEST(PointerIndex, NumbersAddressesInFirstOrderAcrossGrowth) {
  std::vector<int> values(5000);
  PointerIndex index(4);
  for (std::size_t round = 0; round < 2; ++round) {
    for (std::size_t at = 0; at < values.size(); ++at) {
      const auto [number, isNew] = index.add(&values[at]);
      EXPECT_EQ(number, at);
      EXPECT_EQ(isNew, round == 0);
      // Checked at every growth and around it; every add would make the
      // test quadratic.
      if ((at & (at + 1)) == 0 || (at & (at - 1)) == 0) {
        ASSERT_EQ(index.invariantViolation(), "") << at;
      }
    }
  }
  EXPECT_EQ(index.size(), values.size());
  for (std::size_t at = 0; at < values.size(); at += 97) {
    EXPECT_EQ(index.find(&values[at]), at);
    EXPECT_EQ(index.keys()[at], &values[at]);
  }
}

TEST(PointerIndex, UnknownAddressesHaveNoNumber) {
  int known = 0;
  int unknown = 0;
  PointerIndex index;
  EXPECT_EQ(index.invariantViolation(), "");
  EXPECT_FALSE(index.contains(&known));
  index.add(&known);
  EXPECT_EQ(index.invariantViolation(), "");
  EXPECT_TRUE(index.contains(&known));
  EXPECT_EQ(index.find(&unknown), PointerIndex::npos);
}

}  // namespace
}  // namespace dirizada::containers
