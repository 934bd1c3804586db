/*
 * Checks that stableMergeSort sorts by a three-way comparison and keeps ties in input order, and
 * that the version comparison gives opposite answers when its arguments are swapped. Each entry
 * carries its input position, because versions that tie could not show their original order
 * otherwise. The last test draws texts from the system's Maven repository and adds a fixed list of
 * awkward ones, so it still has material on a machine without that directory.
 */
#include "dirizada/version/stable_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dirizada/version/version.h"

namespace dirizada::version {
namespace {

struct Entry {
  Version version;
  std::size_t position;  // place before sorting
};

std::vector<Entry> entriesOf(const std::vector<std::string>& texts) {
  std::vector<Entry> entries;
  // The size is read before the entry is added, so positions run from 0.
  for (const std::string& text : texts) entries.push_back({Version(text), entries.size()});
  return entries;
}

// Leaves the position out on purpose: with it no two entries would tie, and stability could not be
// observed.
int compareEntries(const Entry& a, const Entry& b) { return a.version.compare(b.version); }

// Ascending by version, and entries that compare as equal in input order.
void expectSortedAndStable(const std::vector<Entry>& sorted) {
  // Looks at neighbours, starting from the second entry, so empty and single-entry lists pass.
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const Entry& before = sorted[i - 1];
    const Entry& after = sorted[i];
    const int c = compareEntries(before, after);
    EXPECT_LE(c, 0) << before.version.repr() << " before " << after.version.repr();
    if (c == 0) {
      // Strictly less, since no two entries of one list share a position. Rising positions between
      // neighbours put a whole run of ties in order.
      EXPECT_LT(before.position, after.position) << before.version.repr() << " / " << after.version.repr();
    }
  }
}

TEST(StableMergeSort, SortsVersionsKeepingTiesInOrder) {
  std::vector<Entry> entries =
      entriesOf({"2.0", "1.0.0", "1.0-rc1", "1.0", "1.0-SNAPSHOT", "1", "0.9", "1.0-ga", "1.x", "1.0.1", "1.0-1"});
  stableMergeSort(entries, compareEntries);
  std::vector<std::string> order;
  for (const Entry& entry : entries) order.push_back(entry.version.repr());
  // The run 1.0.0, 1.0, 1, 1.0-ga comes from input places 1, 3, 5 and 7. Comparing the texts
  // rather than the versions is what makes a swap within it visible.
  EXPECT_EQ(order, (std::vector<std::string>{"0.9", "1.0-rc1", "1.0-SNAPSHOT", "1.0.0", "1.0", "1", "1.0-ga", "1.0.1",
                                             "1.0-1", "1.x", "2.0"}));
}

TEST(StableMergeSort, HandlesSmallAndUnevenSizes) {
  // Covers the empty list, a single element and many lengths that do not halve evenly.
  for (std::size_t size = 0; size < 40; ++size) {
    std::vector<int> values;
    // 7919 leaves 2 when divided by 13, so the values run 0, 2, 4 up to 12, then 1, 3 up to 11,
    // and repeat from index 13. That gives unsorted input with duplicates, and the same input on
    // each run.
    for (std::size_t i = 0; i < size; ++i) values.push_back(static_cast<int>((i * 7919) % 13));
    std::vector<int> expected = values;
    std::stable_sort(expected.begin(), expected.end());
    // Values stay between 0 and 12, so the subtraction cannot overflow.
    stableMergeSort(values, [](int a, int b) { return a - b; });
    EXPECT_EQ(values, expected) << size;
  }
}

TEST(StableMergeSort, SurvivesAComparisonThatIsNoOrder) {
  // 1-final_.final and 1.final-final both equal 1 yet differ from each other.
  std::vector<Entry> entries = entriesOf({"1-final_.final", "1", "1.final-final", "1", "1-final_.final"});
  // Equality here is not transitive, which breaks the ordering that std::sort requires and makes
  // its behaviour undefined. The merge sort has to finish and keep the entries; their final order
  // is left open.
  stableMergeSort(entries, compareEntries);
  // Every element comes out exactly once, whatever the comparison claims.
  std::vector<std::size_t> positions;
  for (const Entry& entry : entries) positions.push_back(entry.position);
  // Sorting the positions removes that open order, so a lost or doubled entry is what would make
  // the comparison fail.
  std::sort(positions.begin(), positions.end());
  EXPECT_EQ(positions, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

// Texts whose items meet the order's special cases: qualifiers and their
// aliases, separators of every kind, leading zeros, numbers past 32 and 64
// bits, build metadata, and "+" and "_" forms.
const std::vector<std::string> kTrickyTexts = {"",
                                               "0",
                                               "0.0",
                                               "00.1",
                                               "1",
                                               "1.0",
                                               "1.0.0",
                                               "1.0.0.0.1",
                                               "1-0",
                                               "1.0-1",
                                               "1-1",
                                               "1_1",
                                               "1+1",
                                               "1+",
                                               "1.0+",
                                               "+",
                                               "1.x",
                                               "1.X",
                                               "x",
                                               "a",
                                               "A",
                                               "1-a1",
                                               "1-alpha",
                                               "1-alpha-1",
                                               "1-alpha.1",
                                               "1-b1",
                                               "1-beta",
                                               "1-m1",
                                               "1-milestone",
                                               "1-cr1",
                                               "1-rc",
                                               "1-rc1",
                                               "1-RC1",
                                               "1-SNAPSHOT",
                                               "1.0-snapshot",
                                               "1-ga",
                                               "1-final",
                                               "1-release",
                                               "1-sp",
                                               "1-sp1",
                                               "1-dev",
                                               "1-final_.final",
                                               "1.final-final",
                                               "1.0+build.5",
                                               "1.0+build.10",
                                               "1-0.1",
                                               "1.2147483648",
                                               "99999999999999999999",
                                               "1.99999999999999999999",
                                               "1..2",
                                               "1--2",
                                               "1.-2",
                                               "1-.2",
                                               "1.0-alpha-SNAPSHOT"};

// Distinct directory names of the system's Maven repository (group parts,
// artifact names and real release versions), in name order.
std::vector<std::string> mavenRepoNames() {
  // The set drops names found under several directories and makes the result independent of the
  // order in which the file system lists them, which sampleOf relies on for a repeatable draw.
  std::set<std::string> names;
  const std::filesystem::path root = "/usr/share/maven-repo";
  std::error_code error;
  // The error_code form does not throw, so a machine without the directory yields an empty list.
  if (!std::filesystem::is_directory(root, error)) return {};
  // Advances with increment(error) instead of ++, so a directory that cannot be read ends the walk
  // without an exception and the names found so far are kept.
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // Keeps the last path component alone: a directory org/foo/1.0 below the root adds "1.0".
    if (it->is_directory(error)) names.insert(it->path().filename().string());
  }
  return {names.begin(), names.end()};
}

// A fixed number of the names, drawn with a fixed seed, so that the pairwise
// check costs the same however many packages the machine has installed.
std::vector<std::string> sampleOf(std::vector<std::string> names, std::size_t count) {
  // The generator's sequence is fixed by the C++ standard, and a plain remainder is used because
  // the results of the standard distributions may differ between libraries.
  std::mt19937 draw(20261228);
  std::vector<std::string> sample;
  // With fewer names than asked for, all of them are returned in drawn order.
  while (sample.size() < count && !names.empty()) {
    const std::size_t at = draw() % names.size();
    // Draws without repeats at constant cost: the last name fills the gap and the list shrinks by
    // one. From a, b, c with at = 0, a is taken and c, b remain. If the last name itself is drawn,
    // it is moved onto itself and then removed.
    sample.push_back(std::move(names[at]));
    names[at] = std::move(names.back());
    names.pop_back();
  }
  return sample;
}

TEST(VersionOrderProperty, RealTextsCompareAntisymmetricallyAndSortStably) {
  std::vector<std::string> texts = sampleOf(mavenRepoNames(), 160);
  texts.insert(texts.end(), kTrickyTexts.begin(), kTrickyTexts.end());
  // A ".0" variant compares as equal to its original, so the pairs meet ties
  // between different texts.
  const std::size_t originals = texts.size();
  // The bound is fixed beforehand because the loop grows texts; testing against the current size
  // would never end.
  for (std::size_t i = 0; i < originals; ++i) texts.push_back(texts[i] + ".0");
  const std::vector<Entry> distinct = entriesOf(texts);
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    // Starting at i visits each pair once and includes each entry against itself, where the check
    // below can hold only if the result is 0.
    for (std::size_t j = i; j < distinct.size(); ++j) {
      const int ab = compareEntries(distinct[i], distinct[j]), ba = compareEntries(distinct[j], distinct[i]);
      // Reduces both results to -1, 0 or 1, so 5 against -2 counts as opposite. ASSERT ends the
      // test at the first bad pair, which avoids a flood of messages.
      ASSERT_EQ((ab > 0) - (ab < 0), -((ba > 0) - (ba < 0)))
          << distinct[i].version.repr() << " / " << distinct[j].version.repr();
    }
  }
  // Every text twice, so the sort has equal neighbours whose order to keep.
  const std::vector<std::string> once = texts;
  // Inserts from a separate copy, since insert does not accept iterators into the vector it is
  // growing.
  texts.insert(texts.end(), once.begin(), once.end());
  std::vector<Entry> entries = entriesOf(texts);
  stableMergeSort(entries, compareEntries);
  // Comes first because the neighbour check alone would not notice missing entries.
  ASSERT_EQ(entries.size(), texts.size());
  expectSortedAndStable(entries);
}

}  // namespace
}  // namespace dirizada::version
