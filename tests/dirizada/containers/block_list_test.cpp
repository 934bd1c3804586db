/*
 * Checks that a list stored as shared blocks behaves as one plain sequence, however it is split.
 * The helpers build lists with a chosen split and runs of consecutive numbers to fill them. The
 * builder tests take over a prefix of one list, add elements and compare the result with a plain
 * vector, and also with the source list to see how much storage is still shared. The invariant
 * check is called along the way, so a broken structure shows at the step that caused it.
 */
#include "dirizada/containers/block_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dirizada::containers {
namespace {

// Hands the blocks over as given, so the test decides the split, empty blocks included. Each block
// is a new copy, so two lists made here share no storage even when equal.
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
    // The same elements are also built from a plain vector, so the two constructions are compared
    // with each other whatever the split.
    const BlockList<int> list = ofBlocks(c.blocks);
    EXPECT_EQ(list.invariantViolation(), "") << c.name;
    EXPECT_EQ(BlockList<int>(c.elements).invariantViolation(), "") << c.name;
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), c.elements) << c.name;
    EXPECT_EQ(list.size(), c.elements.size()) << c.name;
    EXPECT_EQ(list.empty(), c.elements.empty()) << c.name;
    EXPECT_EQ(list, BlockList<int>(c.elements)) << c.name;
  }
}

TEST(BlockList, ComparesElementsNotBlocks) {
  // The split differs but the sequence 1, 2, 3 does not. The next two cases differ in length and
  // in the last element.
  EXPECT_EQ(ofBlocks({{1, 2}, {3}}), ofBlocks({{1}, {2, 3}}));
  EXPECT_NE(ofBlocks({{1, 2}, {3}}), ofBlocks({{1, 2}}));
  EXPECT_NE(ofBlocks({{1, 2}, {3}}), ofBlocks({{1, 2}, {4}}));
  EXPECT_EQ(BlockList<int>(), BlockList<int>(std::vector<int>{}));
}

// The end is excluded: range(0, 3) gives 0, 1, 2, and the list is empty when `first` is not below
// `last`.
std::vector<int> range(int first, int last) {
  std::vector<int> elements;
  for (int element = first; element < last; ++element) elements.push_back(element);
  return elements;
}

// A list built on another reads as the elements taken over followed by the
// ones added, by iteration, by index and from any index on.
TEST(BlockList, BuiltOnAnotherReadsAsItsPrefixAndWhatWasAdded) {
  using Builder = BlockList<int>::Builder;
  constexpr int kBlock = static_cast<int>(Builder::kBlockSize);
  // Two full blocks and a tail of three, 2 * kBlock + 3 elements in all, each equal to its own
  // index.
  const BlockList<int> base =
      ofBlocks({range(0, kBlock), range(kBlock, 2 * kBlock), range(2 * kBlock, 2 * kBlock + 3)});
  struct Case {
    const char* name;
    std::size_t taken;
    int added;
    // How many of the elements taken over stay in the blocks of `base`.
    std::size_t shared;
  };
  // Only blocks taken over whole can be shared. Taking kBlock + 1 elements shares the first block
  // and copies one element, so `shared` is kBlock. Taking everything still copies the tail of
  // three, which leaves 2 * kBlock. The cut at 10 is inside the first block only while kBlockSize
  // is above 10.
  const Case cases[] = {
      {"nothing taken", 0, 5, 0},
      {"cut inside the first block", 10, 3, 0},
      {"up to a block's end", kBlock, 2, kBlock},
      {"cut inside the second block", kBlock + 1, kBlock + 7, kBlock},
      {"all, whose last block is too small to share", 2 * kBlock + 3, 4, 2 * kBlock},
      {"all, nothing added", 2 * kBlock + 3, 0, 2 * kBlock},
  };
  for (const Case& c : cases) {
    Builder builder(base, c.taken);
    ASSERT_EQ(builder.invariantViolation(), "") << c.name;
    std::vector<int> expected = range(0, static_cast<int>(c.taken));
    for (int element = 0; element < c.added; ++element) {
      // The added values are negative and those of `base` are not, so the common prefix must end
      // exactly where the taken elements do.
      builder.push_back(-1 - element);
      expected.push_back(-1 - element);
      ASSERT_EQ(builder.invariantViolation(), "") << c.name << " after " << element;
    }
    EXPECT_EQ(builder.size(), expected.size()) << c.name;
    // take() is called on an rvalue and uses the builder up, so its size is read before this.
    const BlockList<int> built = std::move(builder).take();
    EXPECT_EQ(built.invariantViolation(), "") << c.name;
    EXPECT_EQ(std::vector<int>(built.begin(), built.end()), expected) << c.name;
    for (std::size_t index = 0; index < expected.size(); ++index) {
      ASSERT_EQ(built[index], expected[index]) << c.name << " at " << index;
      ASSERT_EQ(*built.from(index), expected[index]) << c.name << " from " << index;
    }
    // One past the last index is allowed and gives the end iterator.
    EXPECT_EQ(built.from(expected.size()), built.end()) << c.name;
    // sharedPrefix counts elements in the very same blocks, while commonPrefix compares values, so
    // it may be larger, as with the copied tail.
    EXPECT_EQ(built.sharedPrefix(base), c.shared) << c.name;
    EXPECT_EQ(built.commonPrefix(base), c.taken) << c.name;
  }
}

// Lists built step after step on the one before share all of it but at
// most its last block, even when every step adds little.
TEST(BlockList, StepsShareTheBlocksOfTheListBefore) {
  BlockList<int> list;
  std::vector<int> expected;
  for (int step = 0; step < 300; ++step) {
    // Takes over the whole list of the step before; seven elements per step make most steps end
    // with a partly filled block.
    BlockList<int>::Builder builder(list, list.size());
    for (int element = 0; element < 7; ++element) {
      builder.push_back(step * 7 + element);
      expected.push_back(step * 7 + element);
      ASSERT_EQ(builder.invariantViolation(), "") << step;
    }
    BlockList<int> next = std::move(builder).take();
    ASSERT_EQ(next.invariantViolation(), "") << step;
    // Written as a sum because the sizes are unsigned: subtracting the block size from a shorter
    // list would wrap around.
    EXPECT_GE(next.sharedPrefix(list) + BlockList<int>::Builder::kBlockSize, list.size()) << step;
    list = std::move(next);
  }
  EXPECT_EQ(std::vector<int>(list.begin(), list.end()), expected);
}

TEST(BlockList, CommonPrefixComparesPastTheSharedBlocks) {
  const BlockList<int> base = ofBlocks({{1, 2}, {3, 4}});
  // Cuts inside the second block and then adds the 4 that `base` has there, so the lists agree on
  // four elements although the copied block is not shared.
  BlockList<int>::Builder same(base, 3);
  same.push_back(4);
  same.push_back(5);
  BlockList<int>::Builder other(base, 2);
  other.push_back(9);
  const BlockList<int> longer = std::move(same).take();
  const BlockList<int> changed = std::move(other).take();
  EXPECT_EQ(longer.commonPrefix(base), 4u);
  EXPECT_EQ(base.commonPrefix(longer), 4u);
  EXPECT_EQ(changed.commonPrefix(base), 2u);
  // These blocks share nothing with `base` and are split differently, so the result rests on
  // comparing elements alone.
  EXPECT_EQ(ofBlocks({{1}, {2, 3, 4}}).commonPrefix(base), 4u);
  EXPECT_EQ(BlockList<int>().commonPrefix(base), 0u);
}

}  // namespace
}  // namespace dirizada::containers
