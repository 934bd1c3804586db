/*
 * Checks an immutable linked list of element names, innermost first, with a shared empty list at
 * its end. The expected hashes are fixed numbers, and lists built in different ways must agree in
 * content and hash.
 */
#include "dirizada/maven/custom_list.h"

#include <gtest/gtest.h>

#include "platform/failure.h"

namespace dirizada::maven {
namespace {

TEST(CustomListTest, NilHashesAsTheTextNil) {
  EXPECT_EQ(CustomList::nil()->hash(), 78321);
  EXPECT_TRUE(CustomList::nil()->isEmpty());
  EXPECT_EQ(CustomList::nil()->toString(), "Nil");
}

// Hashes worked out by hand from the string hash of each head (UTF-16 code
// units, 32-bit wrap-around) and the hash of the tail.
TEST(CustomListTest, ConsHashCombinesHeadAndTail) {
  // The first row follows 31 * (31 + head hash) + tail hash: the head a hashes to 97 and the tail
  // is Nil, so 31 * 128 + 78321 = 82289. An empty head hashes to 0 and gives 79282.
  struct Case {
    std::vector<std::string> names;  // innermost first
    std::int32_t hash;
  } cases[] = {
      {{"a"}, 82289},
      {{""}, 79282},
      {{"\xC3\xA9"}, 86505},  // one code unit 0xE9, not two bytes
      {{"project"}, -998617671},
      {{"dependencyManagement", "project"}, 656886092},
  };
  for (const Case& c : cases) EXPECT_EQ(CustomList::fromNames(c.names)->hash(), c.hash) << c.names.front();
}

TEST(CustomListTest, FromNamesKeepsOrderInnermostFirst) {
  auto list = CustomList::fromNames({"groupId", "project"});
  EXPECT_EQ(list->toString(), "Cons(groupId,Cons(project,Nil))");
  EXPECT_EQ(list->head(), "groupId");
  EXPECT_EQ(list->tail()->head(), "project");
  // Both sides are pointers, so an empty list must be the shared Nil object itself.
  EXPECT_EQ(CustomList::fromNames({}), CustomList::nil());
}

TEST(CustomListTest, EqualityComparesNamesFromTheInnermost) {
  auto a = CustomList::fromNames({"groupId", "project"});
  auto b = CustomList::cons("groupId", CustomList::cons("project", CustomList::nil()));
  EXPECT_EQ(*a, *b);
  // These functors take pointers but compare the lists behind them, so separately built equal
  // lists count as one key.
  EXPECT_TRUE(CustomList::Equal{}(a, b));
  EXPECT_EQ(CustomList::Hash{}(a), CustomList::Hash{}(b));
  EXPECT_FALSE(*a == *CustomList::fromNames({"groupId"}));
  EXPECT_FALSE(*a == *CustomList::fromNames({"groupId", "parent"}));
  EXPECT_FALSE(*CustomList::fromNames({"project"}) == *CustomList::nil());
}

TEST(CustomListTest, TailOfNilFails) {
  try {
    CustomList::nil()->tail();
    FAIL() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.message(), "tail of empty list");
  }
}

}  // namespace
}  // namespace dirizada::maven
