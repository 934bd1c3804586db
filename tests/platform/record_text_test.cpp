/*
 * Compares textOf's output with the JVM side's spelling: List and Map separate their elements by a
 * comma and a blank, tuples by a comma alone.
 */
#include "platform/record_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Gives textOf a toString to call through a shared pointer; a null pointer must print null without
// calling it.
struct Named {
  std::string toString() const { return "Named(x)"; }
};

TEST(RecordText, ShapesNestAsTheJvmSidePrintsThem) {
  EXPECT_EQ(textOf(std::vector<std::optional<int>>{1, std::nullopt}), "List(Some(1), None)");
  EXPECT_EQ(textOf(std::map<std::string, std::vector<bool>>{{"a", {true}}, {"b", {}}}),
            "Map(a -> List(true), b -> List())");
  EXPECT_EQ(textOf(std::make_pair(std::string("k"), 2)), "(k,2)");
  EXPECT_EQ(textOf(std::make_tuple(1, std::string("two"), false)), "(1,two,false)");
  EXPECT_EQ(textOf(std::make_shared<const Named>()), "Named(x)");
  EXPECT_EQ(textOf(std::shared_ptr<const Named>()), "null");
}

}  // namespace
}  // namespace platform
