// The per-type summary line.

#include "dirizada/cache/loggers/file_type_refresh_display.h"

#include <gtest/gtest.h>

#include "fixed_clock.h"
#include "support/memory_streams.h"

namespace dirizada::cache::loggers {
namespace {

using testing_support::FixedClock;
using testing_support::MemoryOutputStream;

DownloadInfo done(std::int64_t startTime = 0) { return DownloadInfo{10, 0, 10, startTime, false, false, true}; }

// The index keeps the URLs within a batch apart, and the tag those of two batches: two jar files
// are named f0.jar and f1.jar.
RefreshEntries finished(const std::string& extension, int count, const std::string& tag = "f") {
  RefreshEntries entries;
  for (int i = 0; i < count; ++i) entries.emplace_back("http://h/" + tag + std::to_string(i) + "." + extension, done());
  return entries;
}

class FileTypeSummary : public ::testing::Test {
 protected:
  // Returns only what was written since the last call and moves seen on, so a test takes each
  // frame before causing the next.
  std::string frame() {
    std::string all = out.content();
    std::string fresh = all.substr(seen);
    seen = all.size();
    return fresh;
  }
  FixedClock clock{0};
  FileTypeRefreshDisplay display{true, [] {}, [] {}, clock, [] { return 200; }};
  MemoryOutputStream out;
  std::size_t seen = 0;
};

TEST_F(FileTypeSummary, NothingFinishedDrawsNothingButReturnsToTheLeftEdge) {
  display.update(out, {}, {{"http://h/a.jar", done()}}, true);
  EXPECT_EQ(frame(), "\x1b[10000D");
  display.update(out, {}, {}, false);
  EXPECT_EQ(frame(), "");
}

TEST_F(FileTypeSummary, CountsPerTypeWithoutChecksumsAndWithAHint) {
  display.sizeHint(40);
  RefreshEntries entries = finished("jar", 6);
  for (auto& entry : finished("pom", 4)) entries.push_back(entry);
  entries.emplace_back("http://h/a.jar.sha1", done());
  entries.emplace_back("http://h/dir/", done());
  display.update(out, entries, {{"http://h/big.module", DownloadInfo{2048, 0, 4096, 0, false, false, true}}}, true);
  clock.set(1000);
  EXPECT_EQ(frame(), "\x1b[2K [##        ]   Downloaded 6 JAR files, 4 POM files / 40 (0B / s)\n\x1b[1A\x1b[10000D");
  clock.set(2000);
  display.update(out, {}, {{"http://h/big.module", DownloadInfo{3072, 0, 4096, 0, false, false, true}}}, true);
  // big.module started at 0, so 3072 bytes in 2 s make 1.5 KiB / s. The frame before was drawn at
  // time 0, hence its 0B.
  EXPECT_EQ(frame(),
            "\x1b[2K [##        ]   Downloaded 6 JAR files, 4 POM files / 40 (1.5 KiB / s)\n\x1b[1A\x1b[10000D");
  // More files than hinted: the hint text goes, the bar is full.
  display.update(out, finished("module", 45, "m"), {}, true);
  // Now 55 files exceed the hint of 40. Types are ordered by count, so module comes first though
  // it arrived last, and the rate stays when big.module is no longer running.
  EXPECT_EQ(frame(),
            "\x1b[2K [##########]   Downloaded 45 module files, 6 JAR files, 4 POM files (1.5 KiB / s)\n"
            "\x1b[1A\x1b[10000D");
  display.stop(out);
  EXPECT_EQ(frame(),
            "\x1b[2K [##########]   Downloaded 45 module files, 6 JAR files, 4 POM files in 2 s\n"
            "\x1b[1A\x1b[10000D\x1b[1B");
}

TEST_F(FileTypeSummary, WithoutAHintAMarkerStepsEveryFourFiles) {
  struct Case {
    int files;
    std::size_t position;
  };
  // The marker's step is files / 4, rounded down. Steps 0 to 9 move right and 10 to 18 move back,
  // so 40 files give step 10 and position 8. Step 19 is position 0 again, hence the same place for
  // 72 and 79 files.
  for (const Case& c : std::initializer_list<Case>{
           {1, 0}, {3, 0}, {4, 1}, {7, 1}, {36, 9}, {39, 9}, {40, 8}, {43, 8}, {72, 0}, {79, 0}, {76, 0}, {80, 1}}) {
    FileTypeRefreshDisplay fresh(
        false, [] {}, [] {}, clock, [] { return 200; });
    MemoryOutputStream lines;
    fresh.update(lines, finished("x", c.files), {}, true);
    const std::string bar = " [" + std::string(c.position, ' ') + "#" + std::string(9 - c.position, ' ') + "] ";
    // The 4 bytes skipped are the erase-line sequence ahead of the bar.
    EXPECT_EQ(lines.content().substr(4, bar.size()), bar) << c.files << " files";
  }
}

TEST_F(FileTypeSummary, WithoutKeepOnScreenStopErasesTheLine) {
  FileTypeRefreshDisplay erasing(
      false, [] {}, [] {}, clock, [] { return 200; });
  erasing.update(out, {{"http://h/noext", done()}}, {}, true);
  EXPECT_EQ(frame(), "\x1b[2K [#         ]   Downloaded 1 unknown files\n\x1b[1A\x1b[10000D");
  erasing.stop(out);
  // Built with false, the display blanks its line on stop, where the fixture's own writes a final
  // summary and moves below it.
  EXPECT_EQ(frame(), "\x1b[2K\x1b[1B\x1b[1A");
}

TEST(FileTypeNames, ExtensionAndExclusion) {
  EXPECT_EQ(FileTypeRefreshDisplay::extension("http://h/a.jar"), "jar");
  EXPECT_EQ(FileTypeRefreshDisplay::extension("http://repo.example/a"), "example/a");
  EXPECT_EQ(FileTypeRefreshDisplay::extension("noext"), "unknown");
  for (const char* url : {"x.sha1", "x.sha256", "x.md5", "x/"}) EXPECT_TRUE(FileTypeRefreshDisplay::excluded(url));
  EXPECT_FALSE(FileTypeRefreshDisplay::excluded("x.jar"));
}

}  // namespace
}  // namespace dirizada::cache::loggers
