#include "dirizada/version/stable_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
  for (const std::string& text : texts) entries.push_back({Version(text), entries.size()});
  return entries;
}

int compareEntries(const Entry& a, const Entry& b) { return a.version.compare(b.version); }

// Ascending by version, and entries that compare as equal in input order.
void expectSortedAndStable(const std::vector<Entry>& sorted) {
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const Entry& before = sorted[i - 1];
    const Entry& after = sorted[i];
    const int c = compareEntries(before, after);
    EXPECT_LE(c, 0) << before.version.repr() << " before " << after.version.repr();
    if (c == 0) {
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
  EXPECT_EQ(order, (std::vector<std::string>{"0.9", "1.0-rc1", "1.0-SNAPSHOT", "1.0.0", "1.0", "1", "1.0-ga", "1.0.1",
                                             "1.0-1", "1.x", "2.0"}));
}

TEST(StableMergeSort, HandlesSmallAndUnevenSizes) {
  for (std::size_t size = 0; size < 40; ++size) {
    std::vector<int> values;
    for (std::size_t i = 0; i < size; ++i) values.push_back(static_cast<int>((i * 7919) % 13));
    std::vector<int> expected = values;
    std::stable_sort(expected.begin(), expected.end());
    stableMergeSort(values, [](int a, int b) { return a - b; });
    EXPECT_EQ(values, expected) << size;
  }
}

TEST(StableMergeSort, SurvivesAComparisonThatIsNoOrder) {
  // 1-final_.final and 1.final-final both equal 1 yet differ from each other.
  std::vector<Entry> entries = entriesOf({"1-final_.final", "1", "1.final-final", "1", "1-final_.final"});
  stableMergeSort(entries, compareEntries);
  // Every element comes out exactly once, whatever the comparison claims.
  std::vector<std::size_t> positions;
  for (const Entry& entry : entries) positions.push_back(entry.position);
  std::sort(positions.begin(), positions.end());
  EXPECT_EQ(positions, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

// Directory names of the system's Maven repository: group parts, artifact
// names and the versions of real releases.
std::vector<std::string> mavenRepoNames() {
  std::vector<std::string> names;
  const std::filesystem::path root = "/usr/share/maven-repo";
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) return names;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error)) names.push_back(it->path().filename().string());
  }
  return names;
}

TEST(VersionOrderProperty, RealTextsCompareAntisymmetricallyAndSortStably) {
  std::vector<std::string> names = mavenRepoNames();
  if (names.empty()) GTEST_SKIP() << "/usr/share/maven-repo is absent";
  // Variants that compare as equal to their originals give the sort ties to keep.
  const std::size_t originals = names.size();
  for (std::size_t i = 0; i < originals; ++i) {
    names.push_back(names[i] + ".0");
    names.push_back(names[i]);
  }
  std::vector<Entry> entries = entriesOf(names);
  for (const Entry& a : entries) {
    for (const Entry& b : entries) {
      const int ab = compareEntries(a, b), ba = compareEntries(b, a);
      ASSERT_EQ((ab > 0) - (ab < 0), -((ba > 0) - (ba < 0))) << a.version.repr() << " / " << b.version.repr();
    }
  }
  stableMergeSort(entries, compareEntries);
  ASSERT_EQ(entries.size(), names.size());
  expectSortedAndStable(entries);
}

}  // namespace
}  // namespace dirizada::version
