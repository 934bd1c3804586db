#include "dirizada/jvm/final_directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dirizada/cache/un_archiver.h"
#include "dirizada/jvm/jvm_cache_errors.h"
#include "hand_made_archives.h"
#include "platform/concurrency.h"
#include "support/failure_text.h"
#include "support/temp_dir.h"

namespace dirizada::jvm {
namespace {

namespace fs = std::filesystem;
using cache::archive_testing::TarEntry;
using cache::archive_testing::tarOf;
using testing_support::TempDir;

class FinalDirectoryTest : public ::testing::Test {
 protected:
  /// Unpacks a hand-made tar of the entries and finds the home in it.
  fs::path homeOf(const std::vector<TarEntry>& entries, const std::string& os) {
    fs::path unpacked = unpack(entries);
    return finalDirectory("https://h/jdk.tar", unpacked, os).unsafeRun(context_);
  }
  std::string failureOf(const std::vector<TarEntry>& entries, const std::string& os = "linux") {
    fs::path unpacked = unpack(entries);
    return testing_support::failureText([&] { finalDirectory("https://h/jdk.tar", unpacked, os).unsafeRun(context_); });
  }
  fs::path unpack(const std::vector<TarEntry>& entries) {
    fs::path out = dir_ / ("out" + std::to_string(++count_));
    cache::UnArchiver::DefaultUnArchiver().extract(cache::ArchiveType::Tar, dir_.write("a.tar", tarOf(entries)), out);
    return out;
  }

  TempDir dir_;
  int count_ = 0;
  platform::ExecutionContext context_ = platform::ExecutionContext::global();
};

TEST_F(FinalDirectoryTest, MacLayoutsAndResourceForks) {
  const std::vector<TarEntry> mac = {TarEntry::file("._jdk-17", "resource fork"),
                                     TarEntry::file("jdk-17/Contents/Home/bin/java", "#!"),
                                     TarEntry::file("jdk-17/Contents/Info.plist", "<plist/>")};
  EXPECT_EQ(homeOf(mac, "darwin").lexically_relative(dir_.path()), "out1/jdk-17/Contents/Home");
  EXPECT_EQ(homeOf(mac, "linux").lexically_relative(dir_.path()), "out2/jdk-17");
  const std::vector<TarEntry> flat = {TarEntry::file("._jdk-17", "x"), TarEntry::file("jdk-17/bin/java", "#!")};
  EXPECT_EQ(homeOf(flat, "darwin").lexically_relative(dir_.path()), "out3/jdk-17");
}

TEST_F(FinalDirectoryTest, RootsWithoutOneDirectory) {
  std::string root = (dir_ / "out1").string();
  EXPECT_EQ(failureOf({TarEntry::file("._x", "x"), TarEntry::file(".hidden", "x")}),
            "dirizada.jvm.JvmCache$EmptyArchive: " + root + " is empty (from https://h/jdk.tar)");
  root = (dir_ / "out2").string();
  EXPECT_EQ(failureOf({TarEntry::file("README", "x")}), "dirizada.jvm.JvmCache$NoDirectoryFoundInArchive: " + root +
                                                            " does not contain a directory (from https://h/jdk.tar)");
  std::string failure = failureOf({TarEntry::directory("a"), TarEntry::directory("b")});
  EXPECT_THAT(failure, ::testing::StartsWith("dirizada.jvm.JvmCache$UnexpectedContentInArchive: Unexpected content "
                                             "at the root of " +
                                             (dir_ / "out3").string() + " (from https://h/jdk.tar): "));
  EXPECT_THAT(failure, ::testing::AnyOf(::testing::EndsWith(": a, b"), ::testing::EndsWith(": b, a")));
}

TEST_F(FinalDirectoryTest, NothingIsLookedAtUntilTheTaskRuns) {
  util::Task<fs::path> task = finalDirectory("u", dir_ / "later", "linux");
  fs::create_directories(dir_ / "later" / "jdk");
  EXPECT_EQ(task.unsafeRun(context_), dir_ / "later" / "jdk");
  EXPECT_EQ(testing_support::failureText([&] {
              finalDirectory("u", dir_ / "missing", "linux").unsafeRun(context_);
            }).rfind("java.io.IOException: Cannot list ", 0),
            0u);
}

}  // namespace
}  // namespace dirizada::jvm
