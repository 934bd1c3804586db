#include "dirizada/util/block_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dirizada::util {
namespace {

BlockList<int> ofBlocks(const std::vector<std::vector<int>>& blocks) {
  BlockList<int>::Blocks shared;
  for (const auto& block : blocks) shared.push_back(std::make_shared<const std::vector<int>>(block));
  return BlockList<int>(std::move(shared));
}

// Empty blocks anywhere, first and last included, read as nothing: the
// list reads as its elements in order, whatever the split.
TEST(BlockList, ReadsAsTheElementsOfItsBlocksInOrder) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> blocks;
    std::vector<int> elements;
  };
  const Case cases[] = {
      {"no blocks", {}, {}},
      {"only empty blocks", {{}, {}}, {}},
      {"one block", {{1, 2, 3}}, {1, 2, 3}},
      {"empty blocks between, first and last", {{}, {1}, {}, {}, {2, 3}, {}}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const BlockList<int> list = ofBlocks(c.blocks);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), c.elements) << c.name;
    EXPECT_EQ(list.size(), c.elements.size()) << c.name;
    EXPECT_EQ(list.empty(), c.elements.empty()) << c.name;
    EXPECT_EQ(list, BlockList<int>(c.elements)) << c.name;
  }
}

TEST(BlockList, ComparesElementsNotBlocks) {
  EXPECT_EQ(ofBlocks({{1, 2}, {3}}), ofBlocks({{1}, {2, 3}}));
  EXPECT_NE(ofBlocks({{1, 2}, {3}}), ofBlocks({{1, 2}}));
  EXPECT_NE(ofBlocks({{1, 2}, {3}}), ofBlocks({{1, 2}, {4}}));
  EXPECT_EQ(BlockList<int>(), BlockList<int>(std::vector<int>{}));
}

}  // namespace
}  // namespace dirizada::util
