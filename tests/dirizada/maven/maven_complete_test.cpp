#include "dirizada/maven/maven_complete.h"

#include <gtest/gtest.h>

namespace dirizada::maven {
namespace {

TEST(MavenCompleteTest, Split0KeepsDirectoryEntriesInOrder) {
  using Names = std::vector<std::string>;
  const struct {
    std::string text;
    std::string prefix;
    Names expected;
  } cases[] = {
      {"a/\nb\n\nc/", "", {"a", "c"}},
      {"x/", "", {"x"}},
      {"", "", {}},
      {"/\n1.0/\n", "", {"", "1.0"}},
      // A line ended by "\r\n" keeps its "\r" and is no directory entry.
      {"1.0/\r\n2.0/", "", {"2.0"}},
      {"ab/\nb/\na/", "a", {"ab", "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MavenComplete::split0(c.text, '\n', c.prefix), c.expected) << c.text;
}

}  // namespace
}  // namespace dirizada::maven
