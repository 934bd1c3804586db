/*
 * Runs the file functions of the platform layer against real files, links and permissions on a
 * POSIX system. Each test that touches files works in a TempDir of its own, so tests share no
 * state on disk. Failures are checked through ioFailureMessage, which turns an expected IoFailure
 * into its message, and leftovers through entriesOf, which lists a folder in sorted order. Checks
 * that depend on refused access look at the effective user first, since root passes ordinary
 * permission bits.
 */
#include "platform/fs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/failure.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

namespace stdfs = std::filesystem;
using testing::HasSubstr;
using testing_support::TempDir;

// Sorted because directory iteration has no defined order; without it, comparisons with a fixed
// list would depend on the file system.
std::vector<std::string> entriesOf(const stdfs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the action and returns the message of the IoFailure it throws, after checking that the
// failure carries the general I/O type. An action that throws nothing fails the test and yields an
// empty string; an exception of another type passes through to the test framework. Some tests call
// this only to demand a failure and ignore the result.
template <typename Action>
std::string ioFailureMessage(Action action) {
  try {
    action();
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.typeName(), kIOException);
    return failure.message().value_or("");
  }
  ADD_FAILURE() << "expected an IoFailure";
  return "";
}

TEST(Files, WriteThenReadKeepsEveryByte) {
  TempDir dir;
  // The explicit length of 13 is needed: built from the literal alone, the string would end at the
  // embedded zero byte. The bytes after it are not valid UTF-8 as a whole, so a read that checked
  // or converted text would not return them unchanged.
  const std::string content("line\n\0\xFF\xC3\xA9 end", 13);
  writeFile(dir / "f", content);
  EXPECT_EQ(readFile(dir / "f"), content);
  writeFile(dir / "f", "short");
  EXPECT_EQ(readFile(dir / "f"), "short");  // truncated, not overlaid
  writeFile(dir / "empty", "");
  EXPECT_EQ(readFile(dir / "empty"), "");
  // Read in several pieces.
  std::string longer;
  // Counting upwards makes each stretch of the text different, so a piece that is lost, repeated
  // or out of order changes the result. The loop ends after "8221,", at exactly 40000 bytes.
  for (int i = 0; longer.size() < 40000; ++i) longer += std::to_string(i) + ',';
  writeFile(dir / "long", longer);
  EXPECT_EQ(readFile(dir / "long"), longer);
}

TEST(Files, ExchangeSwapsTwoTreesInOneStep) {
  TempDir dir;
  dir.write("old/file", "old");
  dir.write("new/file", "new");
  // An assertion that stops the test, because the two reads below mean something only after a real
  // swap.
  ASSERT_TRUE(exchangePaths(dir / "new", dir / "old"));  // tmpfs and ext4 both swap
  EXPECT_EQ(dir.read("old/file"), "new");
  EXPECT_EQ(dir.read("new/file"), "old");
  // An exchange needs both sides to exist; it must not turn into a plain move when one is missing.
  EXPECT_THROW(exchangePaths(dir / "new", dir / "missing"), IoFailure);
}

TEST(Files, ReadingAMissingFileNamesThePath) {
  TempDir dir;
  EXPECT_THAT(ioFailureMessage([&] { readFile(dir / "missing"); }), HasSubstr((dir / "missing").string()));
  EXPECT_THAT(ioFailureMessage([&] { writeFile(dir / "no-dir" / "f", "x"); }), HasSubstr("no-dir"));
}

// Missing exactly when exists says so: a cache entry that is not there is no
// failure, one that is there but cannot be read is.
TEST(Files, ReadFileIfExistsIsMissingOnlyWhereExistsSaysSo) {
  TempDir dir;
  writeFile(dir / "there", "x");
  // Four ways of not being there: no entry, a link to nothing, a path that goes through a regular
  // file, and a link that leads back to itself. The system reports different errors for them, yet
  // all must count as missing.
  std::filesystem::create_symlink(dir / "missing", dir / "dangling");
  std::filesystem::create_symlink(dir / "loop", dir / "loop");
  for (const char* name : {"missing", "dangling", "there/below", "loop"}) {
    EXPECT_FALSE(platform::exists(dir / name)) << name;
    EXPECT_EQ(readFileIfExists(dir / name), std::nullopt) << name;
  }
  // readFile itself keeps the system's reason.
  EXPECT_THAT(ioFailureMessage([&] { readFile(dir / "there/below"); }), HasSubstr("Not a directory"));
  EXPECT_EQ(readFileIfExists(dir / "there"), "x");
  // A folder exists, so failing to read it as a file is an error and not an absent value.
  EXPECT_THAT(ioFailureMessage([&] { readFileIfExists(dir.path()); }), HasSubstr("Is a directory"));
  if (::geteuid() != 0) {  // root reads any file
    // Taking the permissions away does not hinder cleanup, since deleting a file needs write
    // access to its folder, not to the file.
    std::filesystem::permissions(dir / "there", std::filesystem::perms::none);
    EXPECT_THAT(ioFailureMessage([&] { readFileIfExists(dir / "there"); }), HasSubstr("Permission denied"));
  }
}

TEST(Files, ReadWithinABoundTellsWhatStandsInPlaceOfTheContent) {
  TempDir dir;
  writeFile(dir / "four", "four");
  writeFile(dir / "empty", "");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink(dir / "missing", dir / "dangling");
  using Kind = BoundedRead::Kind;
  struct Case {
    const char* name;
    std::uint64_t limit;
    Kind kind;
    std::string content;
  };
  // The limit is inclusive: four bytes fit within 4 but not within 3, and an empty file fits
  // within 0. For every kind other than Content the content stays empty, so a file that is too
  // large never yields a truncated piece.
  const Case cases[] = {
      {"four", 4, Kind::Content, "four"},   {"four", 3, Kind::TooLarge, ""},      {"empty", 0, Kind::Content, ""},
      {"folder", 4, Kind::Directory, ""},   {"missing", 4, Kind::Missing, ""},    {"dangling", 4, Kind::Missing, ""},
      {"four/below", 4, Kind::Missing, ""}, {"gone/below", 4, Kind::Missing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.limit));
    const BoundedRead read = readFileWithin(dir / c.name, c.limit);
    EXPECT_EQ(read.kind, c.kind);
    EXPECT_EQ(read.content, c.content);
  }
  if (::geteuid() != 0) {  // root reads any file
    std::filesystem::permissions(dir / "four", std::filesystem::perms::none);
    // Denied access has no kind of its own here; it is thrown, so that a caller cannot mistake it
    // for a missing file.
    EXPECT_THAT(ioFailureMessage([&] { readFileWithin(dir / "four", 4); }), HasSubstr("Permission denied"));
  }
}

TEST(Files, AtomicReplaceCreatesOrReplacesAndLeavesNoTemporaryFile) {
  TempDir dir;
  replaceFileAtomically(dir / "entry", "first");
  EXPECT_EQ(readFile(dir / "entry"), "first");
  replaceFileAtomically(dir / "entry", "second, longer content");
  EXPECT_EQ(readFile(dir / "entry"), "second, longer content");
  // The complete listing is compared, so a temporary file left under any name would show up.
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"entry"});
}

TEST(Files, PrivateReplaceLeavesAFileOnlyTheUserCanRead) {
  TempDir dir;
  dir.write("secret", "old");
  ::chmod((dir / "secret").c_str(), 0644);
  // The target starts out readable by everyone (0644). The replacement must end with 0600 rather
  // than take over the mode of the file it replaces.
  replacePrivateFileAtomically(dir / "secret", "new");
  struct stat info {};
  ASSERT_EQ(::stat((dir / "secret").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(readFile(dir / "secret"), "new");
}

TEST(Files, Utf8ReadRefusesMalformedBytes) {
  TempDir dir;
  dir.write("good", "h\xc3\xa9");
  // The last byte opens a two-byte UTF-8 sequence whose second byte never comes, so the end of the
  // file has to be checked as well.
  dir.write("bad", "h\xc3");
  EXPECT_EQ(readUtf8File(dir / "good"), "h\xc3\xa9");
  EXPECT_THROW(readUtf8File(dir / "bad"), IoFailure);
}

TEST(Files, FailedAtomicReplaceRemovesItsTemporaryFileAndKeepsTheTarget) {
  TempDir dir;
  // rename cannot put a file over a non-empty directory.
  stdfs::create_directories(dir / "target" / "inside");
  EXPECT_THAT(ioFailureMessage([&] { replaceFileAtomically(dir / "target", "x"); }), HasSubstr("target"));
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"target"});
  EXPECT_TRUE(stdfs::is_directory(dir / "target" / "inside"));

  // Here the folder that would hold the file is absent. The call must fail without creating that
  // folder; the listing below would show it.
  ioFailureMessage([&] { replaceFileAtomically(dir / "missing-dir" / "f", "x"); });
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"target"});
}

TEST(Files, CreateDirectoriesMakesParentsAndAcceptsExistingOnes) {
  TempDir dir;
  createDirectories(dir / "a" / "b" / "c");
  EXPECT_TRUE(stdfs::is_directory(dir / "a" / "b" / "c"));
  createDirectories(dir / "a" / "b");
  writeFile(dir / "file", "");
  // A regular file stands where a parent folder is needed, which must be reported and not taken
  // for an existing folder.
  ioFailureMessage([&] { createDirectories(dir / "file" / "sub"); });
}

TEST(Files, TouchCreatesAnEmptyFileOrKeepsTheContentAndSetsTheTime) {
  TempDir dir;
  // The 123 milliseconds at the end matter: a time stored or read back in whole seconds would not
  // compare equal.
  touchFile(dir / "new", 1'500'000'000'123);
  EXPECT_EQ(readFile(dir / "new"), "");
  EXPECT_EQ(modifiedMillis(dir / "new"), 1'500'000'000'123);
  dir.write("kept", "content");
  touchFile(dir / "kept", 1'600'000'000'000);
  EXPECT_EQ(readFile(dir / "kept"), "content");
  EXPECT_EQ(modifiedMillis(dir / "kept"), 1'600'000'000'000);
  EXPECT_THAT(ioFailureMessage([&] { touchFile(dir / "missing" / "f", 1); }), HasSubstr("missing"));
}

TEST(Files, RemoveEntriesWithPrefixLeavesTheOthers) {
  TempDir dir;
  // Two names come close to the prefix ".a.jar__" without matching: ".a.jar.checked" and
  // ".a.jarx__sha1" both part from it at the seventh character. "a.jar" lacks the leading dot.
  for (const char* name : {".a.jar__sha1", ".a.jar__links", ".a.jar.checked", "a.jar", ".a.jarx__sha1", ".b"}) {
    dir.write(name, "x");
  }
  removeEntriesWithPrefix(dir.path(), ".a.jar__");
  EXPECT_THAT(entriesOf(dir.path()), testing::ElementsAre(".a.jar.checked", ".a.jarx__sha1", ".b", "a.jar"));
  // A folder that does not exist holds nothing to remove, so this must not throw.
  removeEntriesWithPrefix(dir / "missing", ".a");
}

TEST(Files, ExistsAndIsDirectoryFollowLinks) {
  TempDir dir;
  writeFile(dir / "file", "");
  stdfs::create_directory(dir / "dir");
  stdfs::create_symlink(dir / "file", dir / "to-file");
  stdfs::create_symlink(dir / "gone", dir / "dangling");
  EXPECT_TRUE(platform::exists(dir / "file"));
  EXPECT_TRUE(platform::exists(dir / "dir"));
  EXPECT_TRUE(platform::exists(dir / "to-file"));
  EXPECT_FALSE(platform::exists(dir / "dangling"));
  EXPECT_FALSE(platform::exists(dir / "missing"));

  stdfs::create_symlink(dir / "dir", dir / "to-dir");
  EXPECT_TRUE(platform::isDirectory(dir / "dir"));
  EXPECT_TRUE(platform::isDirectory(dir / "to-dir"));
  EXPECT_FALSE(platform::isDirectory(dir / "file"));
  EXPECT_FALSE(platform::isDirectory(dir / "dangling"));
  EXPECT_FALSE(platform::isDirectory(dir / "missing"));
}

TEST(Files, DeleteRecursivelyRemovesLinksButNotTheirTargets) {
  TempDir dir;
  stdfs::create_directories(dir / "outside");
  writeFile(dir / "outside" / "keep", "precious");
  stdfs::create_directories(dir / "tree" / "sub");
  writeFile(dir / "tree" / "sub" / "f", "x");
  stdfs::create_directory_symlink(dir / "outside", dir / "tree" / "link-to-dir");
  stdfs::create_symlink(dir / "outside" / "keep", dir / "tree" / "sub" / "link-to-file");

  deleteRecursively(dir / "tree");
  // symlink_status looks at the entry itself. A plain exists follows links and would report a
  // leftover dangling link as gone.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(dir / "tree")));
  EXPECT_EQ(readFile(dir / "outside" / "keep"), "precious");

  // A link given as the root is removed itself.
  stdfs::create_directory_symlink(dir / "outside", dir / "root-link");
  deleteRecursively(dir / "root-link");
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(dir / "root-link")));
  EXPECT_EQ(readFile(dir / "outside" / "keep"), "precious");

  // Deleting what is not there counts as done.
  deleteRecursively(dir / "never-existed");
}

// Makes `file` impossible to delete: a read-only folder stops other users,
// only the immutable flag stops root. False when neither is possible here.
bool makeUndeletable(const stdfs::path& file) {
  if (::geteuid() != 0) return ::chmod(file.parent_path().c_str(), 0555) == 0;
  return std::system(("chattr +i '" + file.string() + "' 2>/dev/null").c_str()) == 0;
}
// Undoes makeUndeletable by the same choice of user: the folder's write permission for ordinary
// users, the immutable flag for root.
void makeDeletable(const stdfs::path& file) {
  if (::geteuid() != 0) {
    ::chmod(file.parent_path().c_str(), 0755);
  } else {
    (void)std::system(("chattr -i '" + file.string() + "' 2>/dev/null").c_str());
  }
}

TEST(Files, DeleteTreeSkipsWhatCannotGoAndDeletesTheRest) {
  TempDir dir;
  stdfs::create_directories(dir / "outside");
  writeFile(dir / "outside" / "keep", "precious");
  stdfs::create_directories(dir / "tree" / "a" / "locked");
  stdfs::create_directories(dir / "tree" / "z" / "deep");
  writeFile(dir / "tree" / "a" / "locked" / "stuck", "x");
  writeFile(dir / "tree" / "a" / "free", "x");
  writeFile(dir / "tree" / "z" / "deep" / "f", "x");
  // The link must go while its target stays, even in the variant that carries on after failures.
  stdfs::create_directory_symlink(dir / "outside", dir / "tree" / "link-to-dir");
  if (!makeUndeletable(dir / "tree" / "a" / "locked" / "stuck")) GTEST_SKIP() << "no way to make a file stick";

  deleteTreeSkippingFailures(dir / "tree");
  // Unlocked before the checks, so that a failed expectation does not leave a file behind that
  // cleanup cannot delete.
  makeDeletable(dir / "tree" / "a" / "locked" / "stuck");
  // The stuck file also keeps its parents "locked", "a" and "tree", since none of them is empty;
  // its sibling "free" and the whole of "z" must still be gone.
  EXPECT_TRUE(stdfs::exists(dir / "tree" / "a" / "locked" / "stuck"));
  EXPECT_FALSE(stdfs::exists(dir / "tree" / "a" / "free"));
  EXPECT_FALSE(stdfs::exists(dir / "tree" / "z"));
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(dir / "tree" / "link-to-dir")));
  EXPECT_EQ(readFile(dir / "outside" / "keep"), "precious");

  // With the obstacle removed, a second run finishes what the first one left.
  deleteTreeSkippingFailures(dir / "tree");
  EXPECT_FALSE(stdfs::exists(dir / "tree"));
  deleteTreeSkippingFailures(dir / "never-existed");
}

// Returns the permission bits including set-id and sticky, following links. When stat fails, the
// zeroed struct yields 0, so a result of 0 does not prove that the path exists.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(ReadFileNoFollow, ReadsBytesRefusesLinksAndNamesMissingFiles) {
  TempDir dir;
  dir.write("data", std::string("a\0b\n", 4));
  EXPECT_EQ(readFileNoFollow(dir.file("data")), std::string("a\0b\n", 4));
  std::filesystem::create_symlink(dir.file("data"), dir.file("link"));
  EXPECT_THROW(readFileNoFollow(dir.file("link")), Failure);
  try {
    readFileNoFollow(dir.file("missing"));
    FAIL();
  } catch (const Failure& failure) {
    // Unlike readFile, whose missing file carries the general I/O type, this read reports a type
    // of its own, and its message is the bare path.
    EXPECT_EQ(failure.typeName(), kNoSuchFileException);
    EXPECT_EQ(failure.message(), dir.file("missing"));
  }
}

TEST(CreatePrivateDirectories, CreatesParentsAndRemovesGroupAndOtherWrite) {
  TempDir dir;
  std::string daemonDir = dir.file("out/brod-daemon");
  createPrivateDirectories(daemonDir);
  EXPECT_TRUE(std::filesystem::is_directory(daemonDir));
  EXPECT_EQ(modeOf(daemonDir) & 022, 0u);

  ::chmod(daemonDir.c_str(), 0777);
  // An existing folder is tightened too, and a trailing slash is accepted. Only write access for
  // group and others goes: 0777 without 022 is 0755.
  createPrivateDirectories(daemonDir + "/");
  EXPECT_EQ(modeOf(daemonDir), 0755u);

  dir.write("file", "");
  EXPECT_THROW(createPrivateDirectories(dir.file("file")), Failure);
}

TEST(Paths, AbsoluteIsJoinedNotNormalisedAndCanonicalResolves) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  // The ".." stays in the text: removing it without asking the file system could name another
  // place if "a" were a link.
  EXPECT_EQ(absolutePath("a/../b"), std::string(cwd) + "/a/../b");
  EXPECT_EQ(absolutePath("/x/./y"), "/x/./y");
  EXPECT_EQ(absolutePath(""), cwd);
  TempDir dir;
  std::filesystem::create_directories(dir.file("real/sub"));
  std::filesystem::create_symlink(dir.file("real"), dir.file("link"));
  // The link leads to "real", so link/sub/.. ends at "real". The temporary folder is made
  // canonical as well, because its own path may pass through a link.
  EXPECT_EQ(canonicalPath(dir.file("link/sub/..")), canonicalPath(dir.path()) + "/real");
}

}  // namespace
}  // namespace platform
