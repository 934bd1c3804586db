#include "dirizada/maven/custom_list.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "platform/text.h"

namespace dirizada::maven {
namespace {

TEST(CustomListTest, NilHashesAsTheTextNil) {
  EXPECT_EQ(CustomList::nil()->hash(), 78321);
  EXPECT_TRUE(CustomList::nil()->isEmpty());
  EXPECT_EQ(CustomList::nil()->toString(), "Nil");
}

TEST(CustomListTest, ConsHashCombinesHeadAndTail) {
  auto inner = CustomList::cons("a", CustomList::nil());
  EXPECT_EQ(inner->hash(), 31 * (31 + 97) + 78321);
  // Large name hashes wrap around at 32 bits.
  auto deep = CustomList::cons("dependencyManagement", CustomList::cons("project", CustomList::nil()));
  const auto h = static_cast<std::uint32_t>(platform::javaHashCode("dependencyManagement"));
  const auto t = static_cast<std::uint32_t>(CustomList::cons("project", CustomList::nil())->hash());
  EXPECT_EQ(deep->hash(), static_cast<std::int32_t>(31u * (31u + h) + t));
}

TEST(CustomListTest, FromNamesKeepsOrderInnermostFirst) {
  auto list = CustomList::fromNames({"groupId", "project"});
  EXPECT_EQ(list->toString(), "Cons(groupId,Cons(project,Nil))");
  EXPECT_EQ(list->head(), "groupId");
  EXPECT_EQ(list->tail()->head(), "project");
  EXPECT_EQ(CustomList::fromNames({}), CustomList::nil());
}

TEST(CustomListTest, EqualityComparesNamesFromTheInnermost) {
  auto a = CustomList::fromNames({"groupId", "project"});
  auto b = CustomList::cons("groupId", CustomList::cons("project", CustomList::nil()));
  EXPECT_EQ(*a, *b);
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
