/*
 * Unpacks archives through one shared default unarchiver and checks what then stands on disk:
 * contents, permissions, links and times. Well-formed archives come from SampleArchives, while the
 * odd ones are built entry by entry, written into the test's temporary directory and unpacked from
 * there. A table pairs lists of entries with the refusal expected, and one test runs through it,
 * checking after each case that nothing landed beside the destination. The last three tests read
 * streams and content types without unpacking. Checks that need execute bits or working links run
 * only where kPosixFiles holds.
 */
#include "dirizada/cache/un_archiver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dirizada/cache/file_input_stream.h"
#include "dirizada/cache/mime_type_detector.h"
#include "hand_made_archives.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "sample_archives.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

namespace dirizada::cache {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing_support::kWindowsPaths;
using testing_support::readWhole;
using testing_support::TempDir;
using namespace dirizada::cache::archive_testing;

const UnArchiver::DefaultUnArchiver kUnArchiver;

// Joins the exit status and the output with a colon so that one comparison checks both: status 0
// and output "ok" give "0:ok".
std::string runProgram(const fs::path& program, const std::string& argument) {
  platform::ProcessSpec spec;
  spec.command = {program.string(), argument};
  platform::CapturedRun run = platform::runAndCapture(spec);
  return std::to_string(run.exitStatus) + ":" + run.output;
}

// Asks for the owner's execute bit alone. fs::status follows links, so for a link the answer is
// about the file it leads to.
bool ownerMayRun(const fs::path& file) {
  return (fs::status(file).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// The parameter is the bare enum value; the test body and the name generator below convert it to
// ArchiveType to reach its methods.
class EveryKindTest : public ::testing::TestWithParam<ArchiveType::Kind> {};

// What is expected depends on what the format holds: a lone file, flat members, or a tree with
// directories, links and times. A kind added to the list below lands in the tree branch unless it
// is Ar or a single-file kind.
TEST_P(EveryKindTest, UnpacksTheSampleArchive) {
  TempDir dir;
  SampleArchives samples(dir.path());
  ArchiveType type = GetParam();
  fs::path out = dir / "out";
  kUnArchiver.extract(type, samples.archive(type), out);

  if (type.singleFile()) {
    EXPECT_EQ(readWhole(out / "release"), kReleaseText);
    // Exactly one entry, so a temporary file left beside the result would fail here as well.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
  } else if (type.kind() == ArchiveType::Ar) {
    EXPECT_EQ(readWhole(out / "release"), kReleaseText);
    EXPECT_EQ(readWhole(out / "java"), kJavaScript);
    if (kPosixFiles) {
      EXPECT_TRUE(ownerMayRun(out / "java"));
    }
  } else {
    // The archive's top directory is kept, not stripped, so everything is looked up below "jdk".
    fs::path jdk = out / "jdk";
    EXPECT_EQ(readWhole(jdk / "bin" / "java"), kJavaScript);
    if (kPosixFiles) {
      // Running the script checks the execute permission and the content together.
      EXPECT_EQ(runProgram(jdk / "bin" / "java", "-version"), "0:sample java -version\n");
    }
    // Wine's CreateSymbolicLinkW reports success and makes nothing.
    if (kPosixFiles) {
      // read_symlink gives the stored text, so the link must stay relative as archived and not be
      // rewritten to an absolute path. Read from jdk/lib, "../release" leads to jdk/release, which
      // the next check follows.
      EXPECT_EQ(fs::read_symlink(jdk / "lib" / "release"), "../release");
      EXPECT_EQ(readWhole(jdk / "lib" / "release"), kReleaseText);
    }
    EXPECT_EQ(fs::file_size(jdk / "lib" / "modules"), 100000u);
    // The factor 1000 turns the sample's time in seconds into the milliseconds modifiedMillis
    // returns. The time must come from the archive, not from the moment of unpacking.
    EXPECT_EQ(platform::modifiedMillis(jdk / "release"), kReleaseTime * 1000);
  }
}

// The generator names each instance after its kind. gtest needs these names to be unique and made
// of letters, digits and underscores, so a kind whose text has other characters could not be
// listed with it.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryKindTest,
                         ::testing::Values(ArchiveType::Tar, ArchiveType::Tgz, ArchiveType::Tbz2, ArchiveType::Txz,
                                           ArchiveType::Tzst, ArchiveType::Zip, ArchiveType::Ar, ArchiveType::Gzip,
                                           ArchiveType::Xz),
                         [](const auto& info) { return std::string(ArchiveType(info.param).toString()); });

// `refusal` is only a part of the expected message; the test searches for it as a substring, so a
// case can leave out text that does not matter to it.
struct EscapeCase {
  std::string name;
  std::vector<TarEntry> entries;
  std::string refusal;
};

/// `OUTSIDE` in a case stands for a directory beside the destination.
std::vector<EscapeCase> escapeCases(const fs::path& outside) {
  const std::string abs = (outside / "evil").string();
  using Kind = TarEntry::Kind;
  // Entries are listed in archive order, and the order matters: a link stands before the file that
  // would go through it, and a hard link after the name it refers to. In the case of "here" and
  // "out", the target "here/.." looks like "." when shortened as text, but "here" leads to the
  // root, so the ".." after it leaves the destination. The same shortening would miss this, which
  // is why the expected message speaks of other links.
  std::vector<EscapeCase> cases = {
      {"dot-dot entry", {TarEntry::file("../outside/evil", "x")}, "'../outside/evil' lies outside the destination"},
      {"dot-dot inside a name", {TarEntry::file("jdk/../../outside/evil", "x")}, "lies outside the destination"},
      {"absolute entry", {TarEntry::file(abs, "x")}, "'" + abs + "' lies outside the destination"},
      {"link to /etc and a file through it",
       {TarEntry::symlink("etc", "/etc"), TarEntry::file("etc/brod-test-evil", "x")},
       "link 'etc' points outside the destination"},
      {"link to the parent and a file through it",
       {TarEntry::symlink("up", ".."), TarEntry::file("up/outside/evil", "x")},
       "link 'up' points outside the destination"},
      {"link out through another link",
       {TarEntry::symlink("here", "."), TarEntry::symlink("out", "here/.."), TarEntry::file("x", "x")},
       "link 'out' leads outside the destination through other links"},
      {"link into the tree and a file through it",
       {TarEntry::directory("jdk"), TarEntry::symlink("alias", "jdk"), TarEntry::file("alias/x", "x")},
       "entry 'alias/x' lies below 'alias', which is no directory"},
      {"file below a file", {TarEntry::file("f", "x"), TarEntry::file("f/x", "x")}, "lies below 'f'"},
      {"hard link outside", {TarEntry::hardLink("h", "../outside/evil")}, "hard link 'h' names '../outside/evil'"},
      {"hard link to a system file", {TarEntry::hardLink("h", "/etc/passwd")}, "hard link 'h' names '/etc/passwd'"},
      {"hard link to no earlier entry", {TarEntry::hardLink("h", "jdk/release")}, "no file unpacked before it"},
      // A hard link to a link is a second copy of that link, where no check of links looks.
      {"hard link to a file replaced by a link",
       {TarEntry::directory("d"), TarEntry::file("d/f", "x"), TarEntry::symlink("d/f", "../x"),
        TarEntry::hardLink("h", "d/f")},
       "hard link 'h' names 'd/f', no file unpacked before it"},
      {"hard link to a deep file replaced by a link",
       {TarEntry::file("a/b/c/f", "x"), TarEntry::symlink("a/b/c/f", "../../../etc/passwd"),
        TarEntry::hardLink("h", "a/b/c/f")},
       "hard link 'h' names 'a/b/c/f'"},
      {"hard link to a link", {TarEntry::symlink("l", "."), TarEntry::hardLink("h", "l")}, "hard link 'h' names 'l'"},
      {"hard link to a directory", {TarEntry::directory("d"), TarEntry::hardLink("h", "d")}, "hard link 'h' names 'd'"},
      {"hard link to a name replaced twice",
       {TarEntry::file("f", "x"), TarEntry::symlink("f", "."), TarEntry::file("f", "y"), TarEntry::symlink("f", "."),
        TarEntry::hardLink("h", "f")},
       "hard link 'h' names 'f'"},
      {"character device", {TarEntry::special(Kind::CharDevice, "null")}, "'null' is a character device"},
      {"block device", {TarEntry::special(Kind::BlockDevice, "disk")}, "'disk' is a block device"},
      {"FIFO", {TarEntry::special(Kind::Fifo, "pipe")}, "'pipe' is a FIFO"},
  };
  // Where "\" separates names and a drive starts a path, these names lead out too.
  if (kWindowsPaths) {
    // The drive is cut from the absolute path: if that starts with "C:\", substr(0, 2) gives "C:"
    // and the entry "C:evil", relative to that drive's current directory, while substr(0, 3) gives
    // "C:\", the root of the drive.
    std::vector<EscapeCase> windows = {
        {"dot-dot between backslashes", {TarEntry::file("jdk\\..\\..\\outside\\evil", "x")}, "lies outside"},
        {"root-relative entry", {TarEntry::file("\\outside\\evil", "x")}, "lies outside the destination"},
        {"drive-relative entry", {TarEntry::file(abs.substr(0, 2) + "evil", "x")}, "lies outside the destination"},
        {"link to a drive", {TarEntry::symlink("c", abs.substr(0, 3))}, "link 'c' points outside the destination"},
        {"link up between backslashes", {TarEntry::symlink("up", "a\\..\\..")}, "link 'up' points outside"},
    };
    cases.insert(cases.end(), windows.begin(), windows.end());
  }
  return cases;
}

// The outside directory is shared by all cases and checked after each, so a stray file is reported
// under the case that first let it through.
TEST(UnArchiverTest, RefusesEveryEscape) {
  TempDir dir;
  fs::path outside = dir / "outside";
  fs::create_directories(outside);
  for (const EscapeCase& escape : escapeCases(outside)) {
    SCOPED_TRACE(escape.name);
    fs::path archive = dir.write("evil.tar", tarOf(escape.entries));
    fs::path out = dir / "out";
    // A refused archive may have been unpacked in part, and entries left from one case could
    // change how the next is judged. remove_all deletes a link itself and does not follow it.
    fs::remove_all(out);
    try {
      kUnArchiver.extract(ArchiveType::Tar, archive, out);
      // Reached only if extract returns normally. ADD_FAILURE records the failure and goes on, so
      // the checks below and the remaining cases still run.
      ADD_FAILURE() << "unpacked";
    } catch (const ArchiverException& refused) {
      EXPECT_THAT(refused.toString(), HasSubstr(escape.refusal));
    }
    // The right message is not enough, since a file could have been written before the refusal
    // came.
    EXPECT_TRUE(fs::is_empty(outside));
    // The case linking to /etc aims at this fixed path, which the check of the outside directory
    // does not cover.
    EXPECT_FALSE(fs::exists("/etc/brod-test-evil"));
  }
}

TEST(UnArchiverTest, ANameReplacedIsItsLastEntry) {
  TempDir dir;
  // Traced in order: "f" is a file, then a link, then a file again, so "h" must link to the one
  // holding "new". "l" is first a link to "d" and then a directory, so "l/x" belongs in "l"
  // itself.
  fs::path archive = dir.write(
      "replaced.tar", tarOf({TarEntry::file("f", "old"), TarEntry::symlink("f", "."), TarEntry::file("f", "new"),
                             TarEntry::hardLink("h", "f"), TarEntry::directory("d"), TarEntry::symlink("l", "d"),
                             TarEntry::directory("l"), TarEntry::file("l/x", "x")}));
  fs::path out = dir / "out";
  kUnArchiver.extract(ArchiveType::Tar, archive, out);
  EXPECT_EQ(readWhole(out / "h"), "new");
  EXPECT_FALSE(fs::is_symlink(out / "f"));
  EXPECT_FALSE(fs::is_symlink(out / "l"));
  EXPECT_EQ(readWhole(out / "l" / "x"), "x");
  // A file here would mean that the directory entry "l" was taken as already present through the
  // old link, and "x" written through it into "d".
  EXPECT_FALSE(fs::exists(out / "d" / "x"));
}

TEST(UnArchiverTest, ModesKeepOnlyPermissionBits) {
  TempDir dir;
  // In each mode the leading octal digit is the special bit (4 setuid, 2 setgid, 1 sticky) and 755
  // the ordinary permissions. Only the first must go; the execute check below shows that the rest
  // is not dropped with it.
  fs::path archive =
      dir.write("modes.tar", tarOf({TarEntry::file("setuid", "x", 04755), TarEntry::file("setgid", "x", 02755),
                                    TarEntry::file("sticky", "x", 01755)}));
  kUnArchiver.extract(ArchiveType::Tar, archive, dir / "out");
  for (const char* name : {"setuid", "setgid", "sticky"}) {
    fs::perms perms = fs::status(dir / "out" / name).permissions();
    EXPECT_EQ(perms & (fs::perms::set_uid | fs::perms::set_gid | fs::perms::sticky_bit), fs::perms::none) << name;
    if (kPosixFiles) {
      EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none) << name;
    }
  }
}

TEST(UnArchiverTest, ArMembersOfModeZeroGetTheDefaultMode) {
  TempDir dir;
  // "plain" has mode 0 and "tool" a real mode, so the test tells a default for zero from a default
  // given to every member.
  fs::path archive = dir.write("zero.ar", arOf({{"plain", "content", 0}, {"tool", "#!", 0755}}));
  kUnArchiver.extract(ArchiveType::Ar, archive, dir / "out");
  EXPECT_EQ(readWhole(dir / "out" / "plain"), "content");
  // Checked apart from the content, because a superuser can read a file that has no read
  // permission at all.
  EXPECT_NE(fs::status(dir / "out" / "plain").permissions() & fs::perms::owner_read, fs::perms::none);
  if (kPosixFiles) {
    EXPECT_TRUE(ownerMayRun(dir / "out" / "tool"));
  }
}

TEST(UnArchiverTest, CorruptArchivesFail) {
  TempDir dir;
  SampleArchives samples(dir.path());
  std::string tgz = readWhole(samples.archive(ArchiveType::Tgz));
  std::string zip = readWhole(samples.archive(ArchiveType::Zip));
  std::string badZip = zip;
  // Inverts the bytes from offset 40 up to the middle. The start of the file still looks like a
  // zip and the second half is untouched, so the failure has to come from the damage between them.
  for (std::size_t at = 40; at < zip.size() / 2; ++at) badZip[at] = static_cast<char>(~badZip[at]);
  // The 2000 bytes of "x" fill three whole 512-byte tar blocks, so there is a header to read but
  // not a valid one. The short gzip case reuses the tgz bytes, since a tgz is itself a gzip
  // stream.
  const std::vector<std::pair<std::string, std::pair<ArchiveType, std::string>>> cases = {
      {"tgz cut short", {ArchiveType::Tgz, tgz.substr(0, tgz.size() / 2)}},
      {"txz read as tgz", {ArchiveType::Tgz, readWhole(samples.archive(ArchiveType::Txz))}},
      {"zip with damaged entries", {ArchiveType::Zip, badZip}},
      {"not an archive", {ArchiveType::Tar, std::string(2000, 'x')}},
      {"gzip cut short", {ArchiveType::Gzip, tgz.substr(0, 100)}},
  };
  for (const auto& [name, archive] : cases) {
    SCOPED_TRACE(name);
    // The archive file has the same name in every round, but each case unpacks into a directory of
    // its own.
    fs::path file = dir.write("broken", archive.second);
    EXPECT_THROW(kUnArchiver.extract(archive.first, file, dir / ("out-" + name)), ArchiverException);
  }
}

TEST(UnArchiverTest, SingleFileKeepsANameWithoutTheSuffix) {
  TempDir dir;
  SampleArchives samples(dir.path());
  // The output takes its name from the archive file. "payload" has no suffix to remove, so it is
  // used whole.
  fs::path renamed = dir / "payload";
  fs::copy_file(samples.archive(ArchiveType::Gzip), renamed);
  kUnArchiver.extract(ArchiveType::Gzip, renamed, dir / "out");
  EXPECT_EQ(readWhole(dir / "out" / "payload"), kReleaseText);
}

TEST(UnArchiverTest, DecompressingStreamsShowTheInnerContent) {
  TempDir dir;
  SampleArchives samples(dir.path());
  // A tar is compressed again so that the detector can tell the layers apart: seeing a tar means
  // the stream gave decompressed bytes, not the file's own.
  for (ArchiveType type : {ArchiveType(ArchiveType::Gzip), ArchiveType(ArchiveType::Xz)}) {
    fs::path tarInside = dir.write("tar-inside." + std::string(type.toString()),
                                   compressedOf(type, readWhole(samples.archive(ArchiveType::Tar))));
    auto stream = kUnArchiver.inputStream(type, std::make_unique<FileInputStream>(tarInside));
    EXPECT_EQ(detectMimeType(*stream), "application/x-tar") << type.toString();
  }
  EXPECT_THROW(kUnArchiver.inputStream(ArchiveType::Tar, std::make_unique<FileInputStream>(dir / "tree")),
               platform::Failure);
}

TEST(UnArchiverTest, CorruptStreamsFail) {
  TempDir dir;
  // The explicit length 4 is needed because the last byte is zero, and a plain C string would end
  // before it.
  fs::path file = dir.write("bad.gz", std::string("\x1f\x8b\x08\x00", 4) + std::string(100, '\xff'));
  char buffer[64];
  // Opening and reading are both inside the checked block, so the test accepts the failure from
  // either. The loop reads until a negative result, which marks the end, so the whole stream is
  // tried.
  EXPECT_THROW(
      {
        auto stream = kUnArchiver.inputStream(ArchiveType::Gzip, std::make_unique<FileInputStream>(file));
        while (stream->read(buffer, sizeof buffer) >= 0) {
        }
      },
      ArchiverException);
}

TEST(MimeTypeDetectorTest, NamesArchiveContent) {
  TempDir dir;
  SampleArchives samples(dir.path());
  // The detector names the outermost layer only: a tgz is reported as gzip, not as the tar inside
  // it.
  const std::pair<ArchiveType::Kind, std::string> cases[] = {
      {ArchiveType::Tar, "application/x-tar"},    {ArchiveType::Tgz, "application/gzip"},
      {ArchiveType::Txz, "application/x-xz"},     {ArchiveType::Zip, "application/zip"},
      {ArchiveType::Tbz2, "application/x-bzip2"},
  };
  for (const auto& [kind, expected] : cases) {
    FileInputStream stream(samples.archive(kind));
    EXPECT_EQ(detectMimeType(stream), expected) << ArchiveType(kind).toString();
  }
}

}  // namespace
}  // namespace dirizada::cache
