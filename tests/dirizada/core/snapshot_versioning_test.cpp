/*
 * Pins down the text form, equality and hash of the snapshot metadata records. A sample record is
 * built anew for each comparison and changed in one place, which shows that the field takes part
 * in equality. The hash of a nested entry is recomputed step by step, so a change in field order
 * or in the hashing constants makes the test fail.
 */
#include "dirizada/core/snapshot_versioning.h"

#include <gtest/gtest.h>

#include "dirizada/util/record_hash.h"

namespace dirizada::core {
namespace {

using util::DateTime;
using util::fieldHash;

using version::Version;

// Returns a new value on each call, so a test can change its copy without affecting the others.
SnapshotVersioning sample() {
  return SnapshotVersioning{
      Module::apply(Organization("org"), ModuleName("lib")),
      Version("1.0-SNAPSHOT"),
      Version(""),
      Version(""),
      "20240131.120000",
      3,
      std::nullopt,
      DateTime{2024, 1, 31, 12, 0, 0},
      {SnapshotVersion{Classifier(""), Extension("jar"), Version("1.0-20240131.120000-3"), std::nullopt}}};
}

TEST(SnapshotVersioning, TextForm) {
  // Optional fields print as Some(...) or None, and empty versions still print as Version().
  EXPECT_EQ(sample().toString(),
            "SnapshotVersioning(org:lib, Version(1.0-SNAPSHOT), Version(), Version(), 20240131.120000, Some(3), None, "
            "Some(DateTime(2024, 1, 31, 12, 0, 0)), List(SnapshotVersion(Classifier(), Extension(jar), "
            "Version(1.0-20240131.120000-3), None)))");
}

TEST(SnapshotVersioning, EqualityAndHash) {
  const SnapshotVersioning a = sample();
  const SnapshotVersioning b = sample();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  SnapshotVersioning other = sample();
  other.localCopy = false;
  EXPECT_NE(a, other);
  // Starting again from the sample undoes the previous change, so each inequality comes from a
  // single field.
  other = sample();
  other.module = Module::apply(Organization("org"), ModuleName("lib2"));
  EXPECT_NE(a, other);
  other = sample();
  other.snapshotVersions.front().classifier = Classifier("sources");
  EXPECT_NE(a, other);
  EXPECT_NE(a.hash(), other.hash());
}

TEST(SnapshotVersion, HashFollowsTheRecordRecipe) {
  const SnapshotVersion entry{Classifier("c"), Extension("jar"), Version(""), std::nullopt};
  // The seed is 17 plus the hash of the type name. Each field then multiplies by 37 and adds its
  // own hash, and a last multiplication by 37 closes the record. Unsigned arithmetic makes
  // overflow wrap around, as Java's int does.
  std::uint32_t h = 17u + static_cast<std::uint32_t>(platform::javaHashCode("SnapshotVersion"));
  h = h * 37u + static_cast<std::uint32_t>(platform::javaHashCode("c"));
  h = h * 37u + static_cast<std::uint32_t>(platform::javaHashCode("jar"));
  h = h * 37u + static_cast<std::uint32_t>(fieldHash(Version("")));
  // An absent optional is hashed as the text "None", so it still contributes to the result.
  h = h * 37u + static_cast<std::uint32_t>(platform::javaHashCode("None"));
  EXPECT_EQ(entry.hash(), static_cast<std::int32_t>(h * 37u));
}

}  // namespace
}  // namespace dirizada::core
