// Paths in the Windows syntax: drive, root-relative and network roots, both
// separators read as one, and the file URIs the JVM writes for them.

#include <gtest/gtest.h>

#include "platform/file_uri.h"
#include "platform/fs_path.h"

namespace platform {
namespace {

TEST(WindowsFsPath, ParsesRootsAndNames) {
  struct Case {
    const char* text;
    const char* parsed;
    const char* root;  // empty: none
    bool absolute;
    std::vector<std::string> names;
  };
  // A root alone does not make a path absolute: "C:" and "C:x\y" lack the separator after the
  // drive, and "\a" lacks the drive, so all three stay relative. The drive letter keeps its case.
  // A bare root has no names at all, while the empty path has one empty name.
  const Case cases[] = {
      {"C:/a//b\\", "C:\\a\\b", "C:\\", true, {"a", "b"}},
      {"c:\\", "c:\\", "c:\\", true, {}},
      {"C:", "C:", "C:", false, {}},
      {"C:x\\y", "C:x\\y", "C:", false, {"x", "y"}},
      {"\\a", "\\a", "\\", false, {"a"}},
      {"\\\\server\\share\\x\\", "\\\\server\\share\\x", "\\\\server\\share\\", true, {"x"}},
      {"//server/share", "\\\\server\\share", "\\\\server\\share", true, {}},
      {"a/b", "a\\b", "", false, {"a", "b"}},
      {"", "", "", false, {""}},
  };
  for (const Case& c : cases) {
    const FsPath path = FsPath::parse(c.text);
    EXPECT_EQ(path.text(), c.parsed) << c.text;
    EXPECT_EQ(path.root() ? path.root()->text() : "", c.root) << c.text;
    EXPECT_EQ(path.isAbsolute(), c.absolute) << c.text;
    EXPECT_EQ(path.names(), c.names) << c.text;
  }
}

TEST(WindowsFsPath, NormalizesAndResolvesOnItsDrive) {
  // The first ".." cancels "a"; the second has nothing left above the root and is dropped, which
  // gives C:\b\c.
  EXPECT_EQ(FsPath::parse("C:\\a\\..\\..\\b\\.\\c").normalize().text(), "C:\\b\\c");
  // A leading ".." of a relative path has nothing to cancel and must stay; only "a\.." disappears.
  EXPECT_EQ(FsPath::parse("..\\a\\..\\b").normalize().text(), "..\\b");
  // Server and share together form the root, so ".." cannot remove the share.
  EXPECT_EQ(FsPath::parse("\\\\s\\h\\..\\x").normalize().text(), "\\\\s\\h\\x");
  const FsPath base = FsPath::parse("C:\\w");
  EXPECT_EQ(base.resolve("x/y").text(), "C:\\w\\x\\y");
  // A path with a root but no drive takes the drive of the base and drops its folders.
  EXPECT_EQ(base.resolve("\\x").text(), "C:\\x");
  EXPECT_EQ(base.resolve("D:\\y").text(), "D:\\y");
  EXPECT_EQ(base.resolve("").text(), "C:\\w");
  // The result depends on the working directory, so only its absoluteness can be checked.
  EXPECT_TRUE(FsPath::parse("x").toAbsolute().isAbsolute());
}

TEST(WindowsFsPath, FileUrisNameTheDriveOrTheServer) {
  EXPECT_EQ(FsPath::parse("C:\\no such dir\\a b").toUri(), "file:///C:/no%20such%20dir/a%20b");
  EXPECT_EQ(FsPath::parse("\\\\server\\share\\x").toUri(), "file://server/share/x");
}

TEST(WindowsFsPath, FileUrisOfADriveNameItsPath) {
  for (const char* uri : {"file:///C:/no%20such%20dir/a%20b", "file:/C:/no%20such%20dir/a%20b"}) {
    EXPECT_EQ(fsPathFromFileUri(uri).text(), "C:\\no such dir\\a b") << uri;
  }
  // Without a drive in the URI the result is root-relative, not absolute.
  EXPECT_EQ(fsPathFromFileUri("file:///x/y").text(), "\\x\\y");
}

// The "file:" URIs of local repositories under the user's home: forward
// slashes after the drive, and a network path that reads back as itself.
TEST(WindowsFsPath, FileUrisOfPathsReadBackAsThosePaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\no such dir\\a b", "file:/C:/no%20such%20dir/a%20b"},
      {"C:/Users/ann/.m2", "file:/C:/Users/ann/.m2"},
      {"\\\\server\\share\\x", "file:////server/share/x"},
  };
  for (const auto& [path, uri] : cases) {
    EXPECT_EQ(fileUriOfPath(path), uri) << path;
    // Compared with the parsed text, because a path given with forward slashes comes back with
    // backslashes.
    EXPECT_EQ(fsPathFromFileUri(uri).text(), FsPath::parse(path).text()) << uri;
  }
}

}  // namespace
}  // namespace platform
