/*
 * Covers the side files kept next to a cached file, the digests stored in them and the mapping
 * from a URL to its local path. A side file's name is built from the file's name and a key, and
 * that same prefix lets clearing find the files again. A digest is stored only for files inside
 * the cache directory and is then reused until the side files are cleared, so whoever replaces a
 * cached file must clear them.
 */
#include "dirizada/cache/auxiliary_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/digest.h"
#include "platform/failure.h"
#include "support/temp_dir.h"

namespace dirizada::cache {
namespace {

// The key is put in lower case and loses its dashes, so "SHA-1" and "SHA1" share one side file;
// the dot in "SHA-1.computed" stays.
TEST(AuxiliaryFiles, NamesNormaliseTheKey) {
  const std::filesystem::path file = "/c/https/h/lib-1.0.jar";
  EXPECT_EQ(auxiliaryFile(file, "SHA-256"), "/c/https/h/.lib-1.0.jar__sha256");
  EXPECT_EQ(auxiliaryFile(file, "SHA-1.computed"), "/c/https/h/.lib-1.0.jar__sha1.computed");
  EXPECT_EQ(auxiliaryFile(file, "SHA1"), auxiliaryFile(file, "SHA-1"));
  EXPECT_EQ(auxiliaryFilePrefix(file), ".lib-1.0.jar__");
}

TEST(AuxiliaryFiles, ClearRemovesOnlyTheFilesOwnSideFiles) {
  testing_support::TempDir dir;
  // The ".part" and ".lock" names are close to the prefix ".a.jar__" but do not start with it, so
  // a running download or a held lock survives the clearing.
  for (const char* name : {"a.jar", ".a.jar__sha1", ".a.jar__links", ".a.jar.part", "a.jar.lock", ".b.jar__sha1"}) {
    dir.write(name, "x");
  }
  clearAuxiliaryFiles(dir / "a.jar");
  for (const char* gone : {".a.jar__sha1", ".a.jar__links"}) EXPECT_FALSE(std::filesystem::exists(dir / gone));
  for (const char* kept : {"a.jar", ".a.jar.part", "a.jar.lock", ".b.jar__sha1"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
  }
  // A directory that does not exist means nothing to clear, not a failure.
  clearAuxiliaryFiles(dir / "missing-dir" / "x");
}

TEST(AuxiliaryFiles, PersistedDigestIsComputedOnceInsideTheCache) {
  testing_support::TempDir dir;
  const auto file = dir.write("cache/https/h/a.jar", "abc");
  const Checksum sha1 = Checksum::fromHex("a9993e364706816aba3e25717850c26c9cd0d89d");
  // The location is given with a trailing slash here and without one below; both must count as
  // containing the file.
  EXPECT_EQ(persistedDigest(dir / "cache/", "SHA-1", file, internal::Retry{}), sha1);
  const auto stored = auxiliaryFile(file, "SHA-1.computed");
  EXPECT_EQ(testing_support::readWhole(stored), computeDigest("SHA-1", file));
  // The stored digest is trusted while it stays in place.
  dir.write("cache/https/h/a.jar", "changed");
  EXPECT_EQ(persistedDigest(dir / "cache", "SHA-1", file, internal::Retry{}), sha1);
  clearAuxiliaryFiles(file);
  // With the side file gone the digest is computed afresh, now from "changed" instead of "abc".
  EXPECT_NE(persistedDigest(dir / "cache", "SHA-1", file, internal::Retry{}), sha1);
}

// Outside the cache the digest is still returned, but nothing is written beside the user's file.
// Containment must compare whole path components: as plain text, "cache2/a.jar" starts with
// "cache".
TEST(AuxiliaryFiles, FileOutsideTheCacheGetsNoSideFile) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / "cache");
  const auto file = dir.write("elsewhere/a.jar", "abc");
  // A sibling whose name merely starts with the cache's is outside it too.
  const auto sibling = dir.write("cache2/a.jar", "abc");
  const struct {
    std::filesystem::path location;
    std::filesystem::path file;
  } cases[] = {
      {dir / "cache", file},
      {dir / "cache", sibling},
      // A cache directory not made yet holds nothing.
      {dir / "not-made", file},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(persistedDigest(c.location, "SHA-1", c.file, internal::Retry{}).toString(),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_FALSE(std::filesystem::exists(auxiliaryFile(c.file, "SHA-1.computed"))) << c.file;
    EXPECT_FALSE(liesInCache(c.location, c.file)) << c.location << " " << c.file;
  }
  // Asking for a digest must not create the cache directory as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir / "not-made"));
  EXPECT_THROW(persistedDigest(dir / "cache", "SHA-0", file, internal::Retry{}), platform::Failure);
}

// The scheme and host become the first directories. A user is put before the host with "@"
// escaped, so "u" on "h" gives "u%40h", and a URL ending in a slash maps to a file named
// ".directory" inside that directory.
TEST(AuxiliaryFiles, LocalFileOfAUrl) {
  EXPECT_EQ(localFile0("https://h/a/b.jar", "/c", std::nullopt, true), "/c/https/h/a/b.jar");
  EXPECT_EQ(localFile0("https://h/a/", "/c", std::string("u"), true), "/c/https/u%40h/a/.directory");
}

}  // namespace
}  // namespace dirizada::cache
