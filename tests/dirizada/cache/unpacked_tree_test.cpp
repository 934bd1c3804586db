/*
 * Feeds names, kinds and link targets to an UnpackedTree and asks where links lead, with no
 * archive unpacked. Small tables of entries go through one helper that adds them in order and then
 * resolves a single link. Another test asks directly what stands at a path and which parent blocks
 * it. The last test compares the lookups counted for two sizes of the same archive shape, so it
 * judges growth without measuring time.
 */
#include "dirizada/cache/unpacked_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace dirizada::cache::detail {
namespace {

using Kind = UnpackedTree::Kind;

// `target` matters for links only; the other kinds leave it empty.
struct Entry {
  std::string path;
  Kind kind;
  std::string target;
};

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

/// Adds the entries and answers whether the link at `link` resolves inside.
bool resolvesInside(const std::vector<Entry>& entries, const std::string& link) {
  UnpackedTree tree;
  // All entries are added before the link is resolved, so a target may come later in the list, and
  // a path added twice counts as its last entry.
  for (const Entry& entry : entries) tree.add(entry.path, entry.kind, entry.target);
  return tree.linkResolvesInside(link);
}

// Makes `length` links, each leading to the one before, with l0 leading to the directory "d".
// Resolving the last follows them all: length 40 ends at "l39" after 40 links, and length 41 at
// "l40" goes one past the limit.
std::vector<Entry> chainOfLinks(std::size_t length) {
  std::vector<Entry> entries{{"d", Kind::Directory, {}}, {"l0", Kind::Link, "d"}};
  for (std::size_t i = 1; i < length; ++i) {
    entries.push_back({"l" + std::to_string(i), Kind::Link, "l" + std::to_string(i - 1)});
  }
  return entries;
}

TEST(UnpackedTreeTest, FollowsLinksAsTheFileSystemWould) {
  struct Case {
    std::string name;
    std::vector<Entry> entries;
    std::string link;
    bool inside;
  };
  // Paths are followed name by name from the link's own directory. "a/l" with "../b" climbs from
  // "a" to the root and enters "b", while "../.." climbs once too often. "deep/../.." goes to
  // a/b/c and then up twice to "a", still inside. Names below a file count like missing ones:
  // "f/x/../.." goes down two and up two. A path that is no link counts as inside.
  const std::vector<Case> cases{
      {"to the root", {{"l", Kind::Link, "."}}, "l", true},
      {"to the root's parent", {{"l", Kind::Link, ".."}}, "l", false},
      {"up and into a sibling", {{"a/l", Kind::Link, "../b"}}, "a/l", true},
      {"up past the root", {{"a/l", Kind::Link, "../.."}}, "a/l", false},
      {"absolute", {{"l", Kind::Link, "/etc"}}, "l", false},
      {"empty", {{"l", Kind::Link, ""}}, "l", false},
      // ".." after a link leaves what the link leads to, not the link's directory.
      {"up from the root reached through a link",
       {{"here", Kind::Link, "."}, {"out", Kind::Link, "here/.."}},
       "out",
       false},
      {"up from a directory reached through a link",
       {{"a/b/c", Kind::Directory, {}}, {"deep", Kind::Link, "a/b/c"}, {"l", Kind::Link, "deep/../.."}},
       "l",
       true},
      {"into a missing name and back", {{"l", Kind::Link, "missing/.."}}, "l", true},
      {"out through a missing name", {{"l", Kind::Link, "missing/../.."}}, "l", false},
      {"below a file", {{"f", Kind::File, {}}, {"l", Kind::Link, "f/x/../.."}}, "l", true},
      {"a loop", {{"a", Kind::Link, "b"}, {"b", Kind::Link, "a"}}, "a", false},
      {"a link to itself", {{"a", Kind::Link, "a/x"}}, "a", false},
      {"a chain of 40 links", chainOfLinks(40), "l39", true},
      {"a chain of 41 links", chainOfLinks(41), "l40", false},
      {"a link replaced by a directory", {{"l", Kind::Link, ".."}, {"l", Kind::Directory, {}}}, "l", true},
      {"a directory replaced by a link", {{"l/x", Kind::File, {}}, {"l", Kind::Link, ".."}}, "l", false},
      {"a file", {{"f", Kind::File, {}}}, "f", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolvesInside(c.entries, c.link), c.inside) << c.name;
  }
}

TEST(UnpackedTreeTest, KnowsWhatStandsAndWhatBlocks) {
  UnpackedTree tree;
  // Adding a deep path also makes its parents, so "a" and "a/b" become directories without entries
  // of their own.
  tree.add("a/b/f", Kind::File);
  tree.add("a/l", Kind::Link, "b");
  EXPECT_EQ(tree.kindOf(""), Kind::Directory);
  EXPECT_EQ(tree.kindOf("a/b"), Kind::Directory);
  EXPECT_EQ(tree.kindOf("a/b/f"), Kind::File);
  EXPECT_EQ(tree.kindOf("a/l"), Kind::Link);
  // kindOf does not follow links: "a/l" leads to "b", which holds "f", yet nothing stands at
  // "a/l/f".
  EXPECT_EQ(tree.kindOf("a/l/f"), std::nullopt);
  EXPECT_EQ(tree.blockingParentOf("a/b/f/x"), "a/b/f");
  // The answer is the parent that is not a directory, here the link, and not the missing "a/l/x"
  // below it.
  EXPECT_EQ(tree.blockingParentOf("a/l/x/y"), "a/l");
  EXPECT_EQ(tree.blockingParentOf("a/b/new"), std::nullopt);
  // Replacing a directory by a file must drop everything below it, or stale names would still be
  // found.
  tree.add("a/b", Kind::File);
  EXPECT_EQ(tree.kindOf("a/b/f"), std::nullopt);
}

/// Archives whose size grows with `n`, each built to make a check that walks
/// from the root for every name, or follows a link anew for every path through
/// it, cost the square of its size.
struct Growth {
  std::string name;
  std::function<std::vector<Entry>(std::size_t)> entries;
};

std::size_t workFor(const Growth& growth, std::size_t n) {
  UnpackedTree tree;
  std::vector<std::string> links;
  for (const Entry& entry : growth.entries(n)) {
    tree.add(entry.path, entry.kind, entry.target);
    if (entry.kind == Kind::Link) links.push_back(entry.path);
  }
  // Requiring success keeps a link refused early from passing as little work.
  for (const std::string& link : links) EXPECT_TRUE(tree.linkResolvesInside(link)) << growth.name << " " << link;
  return tree.namesLookedUp();
}

TEST(UnpackedTreeTest, WorkGrowsNoFasterThanNLogN) {
  const std::vector<Growth> growths{
      {"a deep link climbing to the top",
       [](std::size_t n) {
         // With n = 3 the link "d/d/d/up" has the target "../../../x", so it climbs to the root
         // and ends at "x".
         const std::string deep = repeated("d/", n);
         return std::vector<Entry>{{deep + "f", Kind::File, {}}, {deep + "up", Kind::Link, repeated("../", n) + "x"}};
       }},
      {"many links through one deep link",
       [](std::size_t n) {
         // Every link passes through "deep", whose target is 20 directories down; walking that
         // anew for each would cost 20 names per link.
         std::vector<Entry> entries{{repeated("d/", 20) + "f", Kind::File, {}},
                                    {"deep", Kind::Link, repeated("d/", 20)}};
         for (std::size_t i = 0; i < n; ++i) entries.push_back({"l" + std::to_string(i), Kind::Link, "deep/f"});
         return entries;
       }},
  };
  const std::size_t n = 100;
  // Ten times the size under n log n gives 10 * log2(1000) / log2(100), about 15, while quadratic
  // work would give about 100.
  const double bound = 10.0 * std::log2(10.0 * n) / std::log2(double(n));
  for (const Growth& growth : growths) {
    const double ratio = double(workFor(growth, 10 * n)) / double(workFor(growth, n));
    EXPECT_LE(ratio, bound) << growth.name;
  }
}

}  // namespace
}  // namespace dirizada::cache::detail
