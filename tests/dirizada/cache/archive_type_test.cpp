/*
 * Pins down how an archive type is chosen from a type name, a URL ending or a MIME type, and how
 * single-file types map to tar types. Each lookup gives an optional, which the tables compare as
 * text, so accepted and refused inputs share one loop. Matching is case-sensitive in all three
 * lookups.
 */
#include "dirizada/cache/archive_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dirizada::cache {
namespace {

// Turns an empty result into "none", which no expected type prints as, so a miss cannot be
// mistaken for a type.
std::string shown(std::optional<ArchiveType> type) { return type ? std::string(type->toString()) : "none"; }

// The parsed name and the printed name are separate: "gz" parses and prints "Gzip", while "gzip"
// itself is refused. URL endings such as "tar.gz" are no type names either.
TEST(ArchiveTypeTest, ParseTakesTheExactTypeNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"tar", "Tar"},  {"tgz", "Tgz"},  {"tbz2", "Tbz2"}, {"txz", "Txz"}, {"tzst", "Tzst"},
      {"zip", "Zip"},  {"ar", "Ar"},    {"gz", "Gzip"},   {"xz", "Xz"},   {"tar.gz", "none"},
      {"Tgz", "none"}, {"TGZ", "none"}, {"bz2", "none"},  {"", "none"},   {"gzip", "none"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(shown(ArchiveType::parse(name)), expected) << name;
}

// The order matters because "jdk.tar.gz" also ends in ".gz": with the single-file endings tried
// first it would come out as Gzip instead of Tgz. The match is on the end of the whole URL, so a
// query such as "?x=1" hides the ending.
TEST(ArchiveTypeTest, UrlSuffixesTryTheTarFormsFirst) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://h/jdk.tar", "Tar"},    {"https://h/jdk.tar.gz", "Tgz"},   {"https://h/jdk.tgz", "Tgz"},
      {"https://h/x.apk", "Tgz"},      {"https://h/jdk.tar.bz2", "Tbz2"}, {"https://h/jdk.tbz2", "Tbz2"},
      {"https://h/jdk.tar.xz", "Txz"}, {"https://h/jdk.txz", "Txz"},      {"https://h/jdk.tar.zst", "Tzst"},
      {"https://h/jdk.tzst", "Tzst"},  {"https://h/jdk.zip", "Zip"},      {"https://h/a.jar", "Zip"},
      {"https://h/a.ar", "Ar"},        {"https://h/a.deb", "Ar"},         {"https://h/notes.gz", "Gzip"},
      {"https://h/notes.xz", "Xz"},    {"https://h/JDK.TAR.GZ", "none"},  {"https://h/jdk.tar.gz?x=1", "none"},
      {"https://h/jdk", "none"},       {"https://h/jdk.bz2", "none"},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(shown(ArchiveType::fromUrlSuffix(url)), expected) << url;
}

// A gzip MIME type yields Gzip even if the content is a tar inside, since the type alone cannot
// tell; tar() gives the Tgz counterpart.
TEST(ArchiveTypeTest, OnlyTarGzipAndXzHaveMimeTypes) {
  const std::pair<std::string, std::string> cases[] = {
      {"application/x-tar", "Tar"},
      {"application/tar", "Tar"},
      {"application/x-gtar", "Tar"},
      {"application/gzip", "Gzip"},
      {"application/x-gzip", "Gzip"},
      {"application/x-xz", "Xz"},
      {"application/xz", "Xz"},
      {"application/zip", "none"},
      {"application/x-bzip2", "none"},
      {"APPLICATION/GZIP", "none"},
      {"", "none"},
  };
  for (const auto& [mime, expected] : cases) EXPECT_EQ(shown(ArchiveType::fromMimeType(mime)), expected) << mime;
}

TEST(ArchiveTypeTest, SingleFilesKnowTheirTarForm) {
  EXPECT_TRUE(ArchiveType(ArchiveType::Gzip).singleFile());
  EXPECT_TRUE(ArchiveType(ArchiveType::Xz).singleFile());
  EXPECT_EQ(ArchiveType(ArchiveType::Gzip).tar(), ArchiveType(ArchiveType::Tgz));
  EXPECT_EQ(ArchiveType(ArchiveType::Xz).tar(), ArchiveType(ArchiveType::Txz));
  for (ArchiveType::Kind kind : {ArchiveType::Tar, ArchiveType::Tgz, ArchiveType::Zip, ArchiveType::Ar}) {
    EXPECT_FALSE(ArchiveType(kind).singleFile());
    // Types that already are archives have no tar form, so callers must handle an empty result.
    EXPECT_EQ(ArchiveType(kind).tar(), std::nullopt);
  }
}

// The hash is the base-31 polynomial over the printed name: "Ar" gives 65 * 31 + 114 = 2129.
// Renaming a type therefore changes its hash.
TEST(ArchiveTypeTest, HashesAsItsPrintedName) {
  EXPECT_EQ(ArchiveType(ArchiveType::Ar).hashCode(), 2129);
  EXPECT_EQ(ArchiveType(ArchiveType::Zip).hashCode(), 89857);
  EXPECT_NE(ArchiveType(ArchiveType::Tgz), ArchiveType(ArchiveType::Gzip));
}

}  // namespace
}  // namespace dirizada::cache
