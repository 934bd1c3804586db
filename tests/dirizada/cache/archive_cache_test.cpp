/*
 * Drives an ArchiveCache that sits on top of a file cache: a URL is downloaded, its archive
 * unpacked under arc, and the path of the result returned. Sources are file URLs under src, copied
 * into downloads first, so a test can damage the copy and leave the source intact, or the reverse.
 * The tests cover reuse and renewal of an unpacked tree, recovery from bad downloads, paths into
 * nested archives, and sharing between threads and processes.
 */
#include "dirizada/cache/archive_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dirizada/cache/auxiliary_files.h"
#include "dirizada/paths/cache_path.h"
#include "hand_made_archives.h"
#include "local_file_cache.h"
#include "platform/concurrency.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "sample_archives.h"
#include "support/file_url.h"
#include "support/temp_dir.h"

namespace dirizada::cache {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace archive_testing;
using testing_support::fileUrl;
using testing_support::readWhole;
using testing_support::TempDir;

// Keeps the three stages in separate directories under one temporary root: src for the archives,
// downloads for the copies of the file cache, and arc for what is unpacked.
class ArchiveCacheTest : public ::testing::Test {
 protected:
  ArchiveCacheTest()
      : samples_(dir_ / "src"),
        downloads_(dir_ / "downloads"),
        cache_(
            ArchiveCache::apply(dir_ / "arc", std::make_shared<FileCacheProvider>(localFileCache(downloads_, true)))) {
    fs::create_directories(dir_ / "src");
  }

  // Flattens a result to one string, so that a test can match on the error text; the "error: "
  // prefix tells a failure from a path.
  std::string shown(const util::Either<ArtifactErrorPtr, fs::path>& result) {
    return result.isLeft() ? "error: " + result.left()->description() : result.right().string();
  }
  util::Either<ArtifactErrorPtr, fs::path> get(const std::string& url) {
    return cache_.get(util::Artifact::apply(url)).computation().unsafeRun(context_);
  }
  // For calls that are expected to succeed. A failure is recorded with its description and an
  // empty path is returned, so the test goes on and its later checks may fail as well.
  fs::path got(const std::string& url) {
    auto result = get(url);
    if (result.isLeft()) {
      ADD_FAILURE() << result.left()->description();
      return {};
    }
    return result.right();
  }
  // Has three outcomes: an error, nothing unpacked yet, or the path. Tests need the right side
  // before they can look at the optional.
  util::Either<ArtifactErrorPtr, std::optional<fs::path>> ifExists(const std::string& url) {
    return cache_.getIfExists(util::Artifact::apply(url)).computation().unsafeRun(context_);
  }
  /// The copy the download cache holds of a URL.
  fs::path downloaded(const std::string& url) { return paths::CachePath::localFile(url, downloads_, {}, true); }

  // The order matters: members are initialized as declared, and samples_, downloads_ and cache_
  // are all built from paths that come before them.
  TempDir dir_;
  SampleArchives samples_;
  fs::path downloads_;
  ArchiveCache cache_;
  const platform::ExecutionContext& context_ = platform::ExecutionContext::global();
};

class EveryKindCacheTest : public ArchiveCacheTest, public ::testing::WithParamInterface<ArchiveType::Kind> {};

TEST_P(EveryKindCacheTest, UnpacksOnceAndFindsItAgain) {
  ArchiveType type = GetParam();
  std::string url = fileUrl(samples_.archive(type));
  // Nothing has been unpacked at this point, and that is an empty answer, not an error.
  EXPECT_EQ(ifExists(url).right(), std::nullopt);

  fs::path result = got(url);
  // Where the file lies depends on the kind: a single-file kind gives the file itself, an ar
  // archive holds release at its top, and the others hold it under jdk.
  fs::path release = type.singleFile() ? result : result / (type.kind() == ArchiveType::Ar ? "" : "jdk") / "release";
  if (type.singleFile()) {
    EXPECT_EQ(result.filename(), "release");
  }
  EXPECT_EQ(readWhole(release), kReleaseText);
  EXPECT_EQ(ifExists(url).right(), result);

  // Writing into a file leaves the directory's time alone: found again, not unpacked.
  std::ofstream(release, std::ios::trunc) << "changed";
  EXPECT_EQ(got(url), result);
  EXPECT_EQ(readWhole(release), "changed");

  // A directory whose time no longer matches the archive's is unpacked again and swapped in.
  fs::path directory = type.singleFile() ? result.parent_path() : result;
  // Moves the directory's time back by 60,000 ms, one minute, which is enough to make it count as
  // stale. The changed text written above must then give way to the archive's own.
  platform::setModifiedMillis(directory, platform::modifiedMillis(directory) - 60000);
  EXPECT_EQ(got(url), result);
  EXPECT_EQ(readWhole(release), kReleaseText);
  // Neither the directory unpacked into nor the one swapped out may remain beside the result.
  for (const auto& entry : fs::directory_iterator(directory.parent_path())) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".part")) << entry.path();
    EXPECT_FALSE(entry.path().filename().string().ends_with(".old")) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKindCacheTest,
                         ::testing::Values(ArchiveType::Tar, ArchiveType::Tgz, ArchiveType::Tbz2, ArchiveType::Txz,
                                           ArchiveType::Tzst, ArchiveType::Zip, ArchiveType::Ar, ArchiveType::Gzip,
                                           ArchiveType::Xz),
                         [](const auto& info) { return std::string(ArchiveType(info.param).toString()); });

TEST_F(ArchiveCacheTest, TheUnpackedTreeRuns) {
  if (!kPosixFiles) GTEST_SKIP() << "Windows runs no \"#!\" script";
  fs::path jdk = got(fileUrl(samples_.archive(ArchiveType::Tgz))) / "jdk";
  platform::ProcessSpec spec;
  // Running the script directly needs its executable bit, so this also checks that unpacking keeps
  // file modes.
  spec.command = {(jdk / "bin" / "java").string(), "-version"};
  EXPECT_EQ(platform::runAndCapture(spec).output, "sample java -version\n");
}

TEST_F(ArchiveCacheTest, ACorruptDownloadIsFetchedAgainOnce) {
  for (ArchiveType::Kind kind : {ArchiveType::Tgz, ArchiveType::Zip, ArchiveType::Txz}) {
    SCOPED_TRACE(ArchiveType(kind).toString());
    std::string url = fileUrl(samples_.archive(kind));
    std::string good = readWhole(samples_.archive(kind));
    fs::create_directories(downloaded(url).parent_path());
    // Puts the first half of the archive where the file cache looks for its copy. The first
    // unpacking therefore fails on a file that seems to be downloaded already, and only a new
    // fetch from the intact source can succeed.
    std::ofstream(downloaded(url), std::ios::binary) << good.substr(0, good.size() / 2);
    fs::path result = got(url);
    EXPECT_EQ(readWhole(result / "jdk" / "release"), kReleaseText);
    EXPECT_EQ(readWhole(downloaded(url)), good);
  }
  // The copy fetched again is used unchecked; a download that reads through gets its mark.
  EXPECT_FALSE(fs::exists(auxiliaryFile(downloaded(fileUrl(samples_.archive(ArchiveType::Tgz))), "integrity")));
  // The same bytes under a new name give a new URL with no damaged copy, so this one is read
  // through at the first attempt.
  fs::path other = dir_ / "src" / "other.tar.gz";
  fs::copy_file(samples_.archive(ArchiveType::Tgz), other);
  got(fileUrl(other));
  EXPECT_TRUE(fs::exists(auxiliaryFile(downloaded(fileUrl(other)), "integrity")));
}

TEST_F(ArchiveCacheTest, ASecondFailureIsReportedWithItsCause) {
  // Here the sources themselves are bad, so fetching again brings the same bytes. Two archives are
  // cut to 300 bytes; the third is complete but has an entry that points above its destination.
  const std::pair<std::string, std::string> cases[] = {
      {"cut.tar.gz", readWhole(samples_.archive(ArchiveType::Tgz)).substr(0, 300)},
      {"cut.tar.xz", readWhole(samples_.archive(ArchiveType::Txz)).substr(0, 300)},
      {"escape.tar", tarOf({TarEntry::file("../outside", "x")})},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    std::string url = fileUrl(dir_.write("src/" + name, content));
    std::string result = shown(get(url));
    EXPECT_THAT(result, HasSubstr("error: download error: Cannot unpack " + url + " fetched a second time: "));
    EXPECT_FALSE(fs::exists(dir_ / "arc" / "outside"));
  }
  // Asking again for a URL that failed gives the failure once more, so a failed attempt leaves
  // nothing behind that would pass for an unpacked archive.
  std::string escape = shown(get(fileUrl(dir_ / "src" / "escape.tar")));
  EXPECT_THAT(escape, HasSubstr("'../outside' lies outside the destination"));
}

// With false the file cache hands out the source file itself instead of a copy. Deleting it for a
// second fetch would destroy the user's own file, so the error is reported at once, with its
// cause, and no integrity mark is put beside the file.
TEST_F(ArchiveCacheTest, LocalFilesOutsideTheCacheAreNeverDeleted) {
  ArchiveCache direct = cache_.withCache(std::make_shared<FileCacheProvider>(localFileCache(downloads_, false)));
  fs::path broken = dir_.write("src/broken.tar.gz", "not gzip at all");
  auto result = direct.get(util::Artifact::apply(fileUrl(broken))).computation().unsafeRun(context_);
  ASSERT_TRUE(result.isLeft());
  EXPECT_THAT(result.left()->description(), HasSubstr("Cannot unpack"));
  EXPECT_NE(result.left()->cause(), nullptr);
  EXPECT_EQ(readWhole(broken), "not gzip at all");
  EXPECT_FALSE(fs::exists(auxiliaryFile(broken, "integrity")));
}

TEST_F(ArchiveCacheTest, InnerPaths) {
  // An outer tar holding a zip holding one file.
  std::string innerZip = archiveOf(ArchiveType::Zip, {TarEntry::file("file", "deep")});
  fs::path outer =
      dir_.write("src/outer.tar", tarOf({TarEntry::file("dir/file", "plain"), TarEntry::file("inner.zip", innerZip)}));
  std::string url = fileUrl(outer);
  fs::path root = got(url);
  // For get, a trailing "!" with nothing after it means the whole archive.
  EXPECT_EQ(got(url + "!"), root);
  EXPECT_EQ(readWhole(got(url + "!dir/file")), "plain");
  EXPECT_EQ(got(url + "!inner.zip"), root / "inner.zip");
  // Has to run before the next line, which unpacks the nested archive.
  EXPECT_EQ(ifExists(url + "!inner.zip").right(), std::nullopt) << "the nested archive is not unpacked yet";
  EXPECT_EQ(readWhole(got(url + "!inner.zip!file")), "deep");
  // A nested archive is unpacked beside itself under its name with a leading dot, since the plain
  // name is taken by the archive file.
  EXPECT_EQ(got(url + "!inner.zip!file"), root / ".inner.zip" / "file");

  // getIfExists takes every piece, the last one too, for a nested archive and
  // the kind from the whole URL: where get gives the file inner.zip, it gives
  // the directory that archive is unpacked in, and a plain path is no archive.
  const std::string noFormat = "download error: Cannot get archive format from URL for ";
  struct IfExistsCase {
    std::string inner;
    std::string expected;  // the path, "none", or the error
  };
  // The path expected for inner.zip relies on the unpacking done above. The name missing.zip has
  // an archive suffix but was never unpacked, so it gives none, while pieces without such a suffix
  // give an error.
  for (const IfExistsCase& c : std::vector<IfExistsCase>{
           {"", root.string()},
           {"!inner.zip", (root / ".inner.zip").string()},
           {"!dir/missing.zip", "none"},
           {"!", noFormat + url + "!"},
           {"!dir/file", noFormat + url + "!dir/file"},
           {"!inner.zip!file", noFormat + url + "!inner.zip!file"},
       }) {
    const auto found = ifExists(url + c.inner);
    const std::string shownFound = found.isLeft()  ? found.left()->description()
                                   : found.right() ? found.right()->string()
                                                   : "none";
    EXPECT_EQ(shownFound, c.expected) << c.inner;
  }

  // Covers a step to the parent, an absolute path, a path that climbs out after going down, and an
  // empty piece. In dir/../../x the first .. returns to the root and the second leaves it.
  for (const std::string inner : {"!../outer.tar", "!/etc/passwd", "!dir/../../x", "!!file"}) {
    EXPECT_THAT(shown(get(url + inner)), HasSubstr("leaves the archive")) << inner;
    EXPECT_TRUE(ifExists(url + inner).isLeft()) << inner;
  }
}

// After the download get can look at the bytes, so a gzipped tar without a suffix is unpacked. The
// lookup goes by the URL alone and still fails, even though the tree exists by now.
TEST_F(ArchiveCacheTest, ContentTellsTheKindWhenTheUrlDoesNot) {
  fs::path noSuffix = dir_ / "src" / "jdk-download";
  fs::copy_file(samples_.archive(ArchiveType::Tgz), noSuffix);
  EXPECT_EQ(readWhole(got(fileUrl(noSuffix)) / "jdk" / "release"), kReleaseText);
  auto unknown = ifExists(fileUrl(noSuffix));
  ASSERT_TRUE(unknown.isLeft());
  EXPECT_EQ(unknown.left()->description(),
            "download error: Cannot get archive format from URL for " + fileUrl(noSuffix));

  // Detection by content does not extend to zip: the type is recognized and named in the message,
  // but the archive is refused. The path in the message is that of the downloaded copy, not of the
  // source.
  fs::path zipNoSuffix = dir_ / "src" / "zip-download";
  fs::copy_file(samples_.archive(ArchiveType::Zip), zipNoSuffix);
  EXPECT_THAT(shown(get(fileUrl(zipNoSuffix))),
              HasSubstr("Cannot detect archive type of " + downloaded(fileUrl(zipNoSuffix)).string() +
                        ", or unsupported archive type (MIME type application/zip)"));
}

TEST_F(ArchiveCacheTest, ALeftoverPartIsRemovedBeforeUnpacking) {
  std::string url = fileUrl(samples_.archive(ArchiveType::Tar));
  // Builds the temporary path that belongs to this URL's place under arc, as if an earlier run had
  // stopped halfway. If its content were kept, junk would end up in the finished tree.
  fs::path part = paths::CachePath::temporaryFile(paths::CachePath::localFile(url, dir_ / "arc", {}, true));
  fs::create_directories(part / "junk");
  fs::path result = got(url);
  EXPECT_FALSE(fs::exists(part));
  EXPECT_FALSE(fs::exists(result / "junk"));
}

// Four gets of one URL start without waiting for each other. The set merges equal paths, so a size
// of 1 means that all of them got the same directory.
TEST_F(ArchiveCacheTest, ConcurrentGetsShareOneUnpacking) {
  std::string url = fileUrl(samples_.archive(ArchiveType::Txz));
  std::vector<platform::Future<util::Either<ArtifactErrorPtr, fs::path>>> runs;
  for (int i = 0; i < 4; ++i) runs.push_back(cache_.get(util::Artifact::apply(url)).computation().future(context_));
  std::set<fs::path> results;
  for (auto& run : runs) results.insert(run.get().right());
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(readWhole(*results.begin() / "jdk" / "release"), kReleaseText);
}

// The same race across processes, where a lock held in memory would not help. Four helpers work on
// the same arc and downloads directories while this process asks for the URL too, before it waits
// for them.
TEST_F(ArchiveCacheTest, ProcessesShareTheUnpacking) {
  std::string url = fileUrl(samples_.archive(ArchiveType::Tbz2));
  std::vector<std::shared_ptr<platform::Process>> children;
  for (int i = 0; i < 4; ++i) {
    platform::ProcessSpec spec;
    spec.command = {ARCHIVE_CACHE_HELPER, (dir_ / "arc").string(), downloads_.string(), url};
    // Each child writes to a file of its own, so that the paths they print can't mix.
    spec.stdOut = platform::Redirect::file((dir_ / ("out-" + std::to_string(i))).string());
    children.push_back(platform::Process::start(spec));
  }
  fs::path inProcess = got(url);
  for (int i = 0; i < 4; ++i) {
    // The helper exits with 0 only after a successful get, so this tells a failed child from one
    // that printed another path.
    EXPECT_EQ(children[i]->waitFor(), 0);
    EXPECT_EQ(readWhole(dir_ / ("out-" + std::to_string(i))), inProcess.string() + "\n");
  }
  EXPECT_EQ(readWhole(inProcess / "jdk" / "release"), kReleaseText);
  for (const auto& entry : fs::directory_iterator(inProcess.parent_path())) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".part")) << entry.path();
  }
}

// With no archive to unpack, the error of the file cache comes through as it is, without the words
// about unpacking or a second fetch.
TEST_F(ArchiveCacheTest, AMissingArchiveIsTheDownloadCachesError) {
  EXPECT_THAT(shown(get(fileUrl(dir_ / "src" / "missing.tar.gz"))), HasSubstr("error: not found: "));
}

}  // namespace
}  // namespace dirizada::cache
