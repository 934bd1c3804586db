#include "dirizada/util/tree.h"

#include <gtest/gtest.h>

#include <map>

namespace dirizada::util {
namespace {

Tree<std::string> treeOf(std::vector<std::string> roots, std::map<std::string, std::vector<std::string>> edges) {
  return Tree<std::string>(std::move(roots), [edges = std::move(edges)](const std::string& e) {
    auto found = edges.find(e);
    return found == edges.end() ? std::vector<std::string>{} : found->second;
  });
}

std::string same(const std::string& e) { return e; }

TEST(Tree, NoRootsRenderEmpty) { EXPECT_EQ(treeOf({}, {}).customRender(true, "", std::nullopt, same), ""); }

TEST(Tree, MarkedTopLevel) {
  EXPECT_EQ(treeOf({"A", "B"}, {{"A", {"C", "D"}}}).customRender(true, "", std::nullopt, same),
            "├─ A\n│  ├─ C\n│  └─ D\n└─ B");
}

TEST(Tree, PlainTopLevelWithSeparator) {
  EXPECT_EQ(treeOf({"A", "B"}, {{"A", {"C", "D"}}}).customRender(false, "  ", std::string(), same),
            "  A\n  ├─ C\n  └─ D\n\n  B\n");
}

TEST(Tree, AnElementMetAgainBelowItselfIsMarkedAndNotExpanded) {
  auto tree = treeOf({"A"}, {{"A", {"B", "A"}}, {"B", {"C"}}, {"C", {"A", "D"}}});
  EXPECT_EQ(tree.customRender(true, "", std::nullopt, same),
            "└─ A\n   ├─ B\n   │  └─ C\n   │     ├─ A (cycle)\n   │     └─ D\n   └─ A (cycle)");
}

TEST(Tree, AnElementUnderTwoParentsIsShownUnderBoth) {
  auto tree = treeOf({"A"}, {{"A", {"B", "C"}}, {"B", {"D"}}, {"C", {"D"}}});
  EXPECT_EQ(tree.customRender(false, "", std::nullopt, [](const std::string& e) { return "<" + e + ">"; }),
            "<A>\n├─ <B>\n│  └─ <D>\n└─ <C>\n   └─ <D>");
}

TEST(Tree, DeepChainsDoNotNeedTheCallStack) {
  std::map<std::string, std::vector<std::string>> edges;
  for (int i = 0; i < 3000; ++i) edges[std::to_string(i)] = {std::to_string(i + 1)};
  const std::string text = treeOf({"0"}, edges).customRender(false, "", std::nullopt, same);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3000);
}

}  // namespace
}  // namespace dirizada::util
