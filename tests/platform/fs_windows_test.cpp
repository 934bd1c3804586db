// Files on Windows: wide-character paths, atomic replacement over an
// existing file, private files, the path forms the system answers in, and
// files that another process keeps open.

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "held_open_windows.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/wide_windows.h"
#include "support/failure_text.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::failureType;
using testing_support::TempDir;

// Beyond any ANSI code page: a path that only the wide calls can open.
constexpr std::string_view kLocalSystem = "S-1-5-18";

const std::string kWideName = "\xe6\x97\xa5\xe6\x9c\xac \xce\xa9 \xf0\x9f\x98\x80.txt";

TEST(WindowsFiles, WideNamesReadWriteAndReplace) {
  TempDir dir;
  // Joined as a path, not as text, so the name reaches the file functions in the wide form that
  // Windows paths use.
  const std::filesystem::path file = dir.path() / std::filesystem::path(kWideName);
  writeFile(file, "first");
  EXPECT_EQ(readFile(file), "first");
  replaceFileAtomically(file, "second");
  EXPECT_EQ(readFile(file), "second");
  // Nothing but the file itself is left: the temporary sibling was renamed over it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(readFileIfExists(dir.path() / "missing"), std::nullopt);
  EXPECT_EQ(readFileIfExists(file), "second");
  EXPECT_THROW(readFile(dir.path() / "missing"), IoFailure);
}

TEST(WindowsFiles, APrivateFileGrantsItsUserAlone) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "private";
  replacePrivateFileAtomically(file, "secret");
  EXPECT_EQ(readFile(file), "secret");
  // The list points into the descriptor that the call allocates, so it is valid only until the
  // descriptor is freed and is not freed itself.
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                  nullptr, &descriptor),
            ERROR_SUCCESS);
  // A null list would not mean "nobody": Windows then grants everyone full access.
  ASSERT_NE(acl, nullptr);
  // Every entry allows this user (or the system itself, which Wine adds); none
  // is inherited from the folder.
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(acl, i, reinterpret_cast<void**>(&ace)));
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    // An inherited entry would let the permissions of the surrounding folder decide who can read
    // the file.
    EXPECT_EQ(ace->Header.AceFlags & INHERITED_ACE, 0);
    // The SID lies inside the entry itself, and SidStart is its first word, hence the address.
    const std::string sid = windows::sidText(&ace->SidStart);
    EXPECT_TRUE(sid == currentUserId() || sid == kLocalSystem) << sid;
  }
  LocalFree(descriptor);
}

TEST(WindowsFiles, PathsAreAbsoluteAndCanonicalInTheSystemsForm) {
  TempDir dir;
  createDirectories(dir.path() / "a" / "b");
  // The trailing "b\..\." cancels out, so this must give the same text as the canonical form of
  // "a".
  const std::string canonical = canonicalPath((dir.path() / "a" / "b" / ".." / ".").string());
  EXPECT_EQ(canonical, canonicalPath((dir.path() / "a").string()));
  // A colon and backslash right after the first character mean a plain drive path; with the
  // extended "\\?\" prefix these two characters would be "\?".
  EXPECT_EQ(canonical.substr(1, 2), ":\\") << canonical;
  EXPECT_TRUE(isDirectory(canonical));
  // A canonical path is found by asking the system, so the entry must exist.
  EXPECT_THROW(canonicalPath((dir.path() / "missing").string()), Failure);

  const std::string& cwd = workingDirectory();
  // The working directory ends in a backslash when it is the root of a drive, and a second one
  // must not be added then.
  EXPECT_EQ(absolutePath("x\\y"), cwd + (cwd.ends_with("\\") ? "" : "\\") + "x\\y");
  EXPECT_EQ(absolutePath("C:\\given"), "C:\\given");
  // A rooted path without a drive takes the first two characters of the working directory, such as
  // "C:".
  EXPECT_EQ(absolutePath("\\rooted"), cwd.substr(0, 2) + "\\rooted");
}

TEST(WindowsFiles, IdentityAndTimesFollowTheFile) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "f";
  EXPECT_EQ(fileIdentity(file), "absent");
  EXPECT_FALSE(platform::exists(file));
  writeFile(file, "one");
  const std::string before = fileIdentity(file);
  // Both contents are three bytes long, so a change of size cannot be what tells the two files
  // apart.
  replaceFileAtomically(file, "two");
  EXPECT_NE(fileIdentity(file), before);
  setModifiedMillis(file, 1700000000123);
  EXPECT_EQ(modifiedMillis(file), 1700000000123);
  EXPECT_TRUE(platform::exists(file));
  EXPECT_FALSE(isDirectory(file));
  // The answer for this pair is false, not an exception, so callers have to look at the result.
  EXPECT_FALSE(exchangePaths(file, dir.path()));
}

TEST(WindowsFiles, NoFollowReadsRefuseLinksAndFolders) {
  TempDir dir;
  dir.write("target", "data");
  EXPECT_EQ(readFileNoFollow(dir.file("target")), "data");
  EXPECT_EQ(readSmallRegularFile(dir.file("target"), 4), "data");
  // The limit is inclusive: the four bytes of the target fit within 4 but not within 3. Too large
  // a file and a folder both give no value instead of a failure.
  EXPECT_EQ(readSmallRegularFile(dir.file("target"), 3), std::nullopt);
  EXPECT_EQ(readSmallRegularFile(dir.path().string(), 100), std::nullopt);
  try {
    readFileNoFollow(dir.file("missing"));
    ADD_FAILURE() << "read a missing file";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.typeName(), kNoSuchFileException);
  }
  // Creating links on Windows can need a privilege. The error code keeps a refusal from throwing,
  // and the link checks are then left out.
  std::error_code unsupported;
  std::filesystem::create_symlink(dir / "target", dir / "link", unsupported);
  if (!unsupported) {
    EXPECT_THROW(readFileNoFollow(dir.file("link")), IoFailure);
    EXPECT_EQ(readSmallRegularFile(dir.file("link"), 100), std::nullopt);
  }
}

TEST(WindowsFiles, PrivateDirectoriesAreCreatedWithTheirParents) {
  TempDir dir;
  // Both missing levels are created at once, and the trailing backslash must not count as another,
  // empty name.
  createPrivateDirectories(dir.file("one\\two\\"));
  EXPECT_TRUE(isDirectory(dir.file("one\\two")));
  createPrivateDirectories(dir.file("one\\two"));
  dir.write("plain", "");
  EXPECT_THROW(createPrivateDirectories(dir.file("plain")), IoFailure);
}

TEST(WindowsFilesInUse, AMoveOntoAFileOpenElsewhereIsRefusedAsAccessDeniedUntilItCloses) {
  TempDir dir;
  dir.write("target", "old");
  dir.write("source", "new");
  // The constructor returns once the other process has reported the file open or the wait has run
  // out, so opened() has to be checked before anything is concluded from a refusal.
  HeldOpen reader(dir, dir.path() / "target", "read-write");
  ASSERT_TRUE(reader.opened());
  EXPECT_EQ(failureType([&] { moveReplacing(dir.path() / "source", dir.path() / "target"); }), kAccessDeniedException);
  // A refused move must change neither side: the old target stays whole and the source is still
  // there for another try.
  EXPECT_EQ(dir.read("target"), "old");
  EXPECT_EQ(dir.read("source"), "new");
  // release() waits for the other process to end, so the second move cannot run while the handle
  // is still open.
  ASSERT_TRUE(reader.release());
  moveReplacing(dir.path() / "source", dir.path() / "target");
  EXPECT_EQ(dir.read("target"), "new");
  EXPECT_FALSE(platform::exists(dir.path() / "source"));
}

TEST(WindowsFiles, AFolderMovesOntoAFreeNameOnly) {
  // Windows refuses also while a file in the folder is open without sharing
  // its deletion; Wine does not, so that refusal is not shown here.
  TempDir dir;
  dir.write("unpacked\\bin\\java.exe", "");
  moveReplacing(dir.path() / "unpacked", dir.path() / "jdk");
  EXPECT_TRUE(platform::exists(dir.path() / "jdk" / "bin" / "java.exe"));
  createDirectories(dir.path() / "taken");
  // Even an empty folder blocks the move, so a caller has to free the name first. The source tree
  // stays complete after the refusal.
  EXPECT_THROW(moveReplacing(dir.path() / "jdk", dir.path() / "taken"), IoFailure);
  EXPECT_TRUE(platform::exists(dir.path() / "jdk" / "bin" / "java.exe"));
}

TEST(WindowsFilesInUse, AFileOpenElsewhereWithoutSharingReadsAsAccessDenied) {
  TempDir dir;
  dir.write("busy", "data");
  HeldOpen exclusive(dir, dir.path() / "busy", "none");
  ASSERT_TRUE(exclusive.opened());
  // The type differs from that of a missing file below, which lets a caller tell a file in use
  // from other failures.
  EXPECT_EQ(failureType([&] { readFile(dir.path() / "busy"); }), kAccessDeniedException);
  ASSERT_TRUE(exclusive.release());
  EXPECT_EQ(readFile(dir.path() / "busy"), "data");
  // Failures that are not about use stay ordinary.
  EXPECT_EQ(failureType([&] { readFile(dir.path() / "missing"); }), kIOException);
}

}  // namespace
}  // namespace platform
