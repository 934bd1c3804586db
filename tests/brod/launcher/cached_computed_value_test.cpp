/*
 * Exercises a file cache that stores a key and a list of texts as quoted literals, one per line,
 * below an output directory. A lookup compares the key line, decodes the values and lets the
 * caller's check accept them; a mismatch at any of these steps computes the values anew and
 * rewrites the file. The LauncherCache fixture wraps both callbacks so that computes_ and checked_
 * reveal which path was taken. Some tests plant file contents with store before looking up, and
 * the last one selects the directory by output folder mode.
 */
#include "brod/launcher/cached_computed_value.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/failure.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace brod::launcher {
namespace {

namespace stdfs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

// Runs lookups against one output directory and counts the calls it sees.
class LauncherCache : public testing::Test {
 protected:
  // Passing computed values that differ from the stored ones shows where a result came from: the
  // stored list means a hit, the passed one a miss. The accept argument is the answer the check
  // gives for cached values.
  CachedValues lookUp(std::string_view key, CachedValues computed, bool accept = true) {
    return cachedComputedValueIn(
        out_, "entry", key,
        [&, computed] {
          ++computes_;
          return computed;
        },
        [&, accept](const CachedValues& values) {
          checked_.push_back(values);
          return accept;
        });
  }
  stdfs::path file() const { return launcherCacheFile(out_, "entry"); }
  std::string content() const { return platform::readFile(file()); }
  void store(std::string_view content) {
    // The output directory does not exist at the start of a test, so its folders are made before
    // raw content is written past the cache.
    stdfs::create_directories(file().parent_path());
    platform::writeFile(file(), content);
  }

  // Must stay declared before out_, whose initializer uses it; members are initialized in
  // declaration order.
  testing_support::TempDir dir_;
  stdfs::path out_ = dir_ / "out";
  int computes_ = 0;
  std::vector<CachedValues> checked_;
};

TEST_F(LauncherCache, MissWritesTheEntryAndTheNextLookupReusesIt) {
  EXPECT_THAT(lookUp("1.0", {"a", "b"}), ElementsAre("a", "b"));
  EXPECT_EQ(computes_, 1);
  EXPECT_THAT(checked_, IsEmpty());  // nothing cached yet, nothing to check
  EXPECT_EQ(file(), out_ / "brod-launcher" / "entry");
  // The key is quoted like the values, and line feeds separate the lines without ending the last
  // one.
  EXPECT_EQ(content(), "\"1.0\"\n\"a\"\n\"b\"");

  EXPECT_THAT(lookUp("1.0", {"other"}), ElementsAre("a", "b"));
  EXPECT_EQ(computes_, 1);
  EXPECT_THAT(checked_, ElementsAre(ElementsAre("a", "b")));
  // Only the entry itself: the temporary file it was written through is gone.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(file().parent_path()), stdfs::directory_iterator()), 1);
}

TEST_F(LauncherCache, NonAsciiAndNonBmpTextsRoundTripThroughAnAsciiFile) {
  // The last text is split because the d after the hex escape would otherwise be taken as another
  // hex digit.
  const CachedValues values = {"\xC3\xA9t\xC3\xA9",
                               "\xF0\x9F\x98\x80",
                               "",
                               "tab\there",
                               "quote\"",
                               "back\\slash",
                               "line\nbreak",
                               "/opt/j\xC3\xBC"
                               "dk"};
  const std::string key = "k\xC3\xBCy \xF0\x9F\x98\x80";
  EXPECT_EQ(lookUp(key, values), values);
  const std::string written = content();
  // The cast matters where char is signed: UTF-8 bytes would be negative there and pass the
  // comparison.
  EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) < 0x7F; }));
  EXPECT_THAT(written, testing::StartsWith("\"k\\u00fcy \\ud83d\\ude00\"\n\"\\u00e9t\\u00e9\"\n"));

  EXPECT_EQ(lookUp(key, {}), values);
  EXPECT_EQ(computes_, 1);
}

TEST_F(LauncherCache, EmptyListIsTheKeyLineAndOneLineFeed) {
  EXPECT_THAT(lookUp("k", {}), IsEmpty());
  // The line feed after the key is what remains of the separator when no values follow. A list
  // with one empty text has a pair of quotes after it, which keeps the two apart.
  EXPECT_EQ(content(), "\"k\"\n");
  EXPECT_THAT(lookUp("k", {"x"}), IsEmpty());
  EXPECT_EQ(computes_, 1);
  // An empty list is a real cached value, so it goes through the check like any other.
  EXPECT_THAT(checked_, ElementsAre(IsEmpty()));
}

TEST_F(LauncherCache, AListHoldingTheEmptyTextIsNotTheEmptyList) {
  lookUp("k", {""});
  EXPECT_EQ(content(), "\"k\"\n\"\"");
  EXPECT_THAT(lookUp("k", {}), ElementsAre(""));
}

TEST_F(LauncherCache, AnyDifferenceInTheKeyIsAMissThatRewritesTheEntry) {
  // The same text, spelt with an escape literalize would not write, is a miss too.
  for (const char* stored : {"\"0.9\"", "\"1.0 \"", "\" 1.0\"", "\"\\u0031.0\""}) {
    store(std::string(stored) + "\n\"old\"");
    // Reset for each row, because the fixture lives for the whole test and the count would add up.
    computes_ = 0;
    EXPECT_THAT(lookUp("1.0", {"new"}), ElementsAre("new")) << stored;
    EXPECT_EQ(computes_, 1) << stored;
    EXPECT_EQ(content(), "\"1.0\"\n\"new\"") << stored;
  }
  // The comparison respects case as well.
  store("\"Java\"\n\"old\"");
  EXPECT_THAT(lookUp("java", {"new"}), ElementsAre("new"));
}

TEST_F(LauncherCache, EmptyOrBlankFilesAreMisses) {
  for (const char* stored : {"", "\n", "\n\n\n"}) {
    store(stored);
    computes_ = 0;
    EXPECT_THAT(lookUp("k", {"v"}), ElementsAre("v"));
    EXPECT_EQ(computes_, 1);
    EXPECT_EQ(content(), "\"k\"\n\"v\"");
  }
}

TEST_F(LauncherCache, RejectedValuesAreComputedAgain) {
  lookUp("k", {"/deleted/jvm"});
  EXPECT_THAT(lookUp("k", {"/new/jvm"}, false), ElementsAre("/new/jvm"));
  EXPECT_EQ(computes_, 2);
  // Only the cached list was checked; freshly computed values are stored and returned without
  // asking.
  EXPECT_THAT(checked_, ElementsAre(ElementsAre("/deleted/jvm")));
  EXPECT_EQ(content(), "\"k\"\n\"/new/jvm\"");
}

TEST_F(LauncherCache, UndecodableEntriesAreRecomputedAndRepaired) {
  // A bad entry must act as a miss rather than raise an error. Apart from the carriage return row,
  // the key lines match, so those rows get as far as decoding the values.
  const char* broken[] = {
      "\"k\"\n\"bad \\q escape\"",
      "\"k\"\r\n\"v\"\r\n",        // a key line ending in a carriage return is another key
      "\"k\"\n\"ok\"\n\"v\"\r\n",  // a value line that does
      "\"k\"\n\"unterminated",
      "\"k\"\n\"\xFF\xFE\"",  // not UTF-8
  };
  for (const char* stored : broken) {
    store(stored);
    computes_ = 0;
    EXPECT_THAT(lookUp("k", {"fresh"}), ElementsAre("fresh")) << stored;
    EXPECT_EQ(computes_, 1) << stored;
    EXPECT_EQ(content(), "\"k\"\n\"fresh\"") << stored;
  }
}

TEST_F(LauncherCache, TrailingLineFeedsAfterTheValuesAreIgnored) {
  store("\"k\"\n\"a\"\n\n\n");
  EXPECT_THAT(lookUp("k", {}), ElementsAre("a"));
  EXPECT_EQ(computes_, 0);
}

TEST_F(LauncherCache, AFailedComputationWritesNothingAndPassesOnUnchanged) {
  auto failing = [&](std::string_view key) {
    return cachedComputedValueIn(
        out_, "entry", key, []() -> CachedValues { throw std::runtime_error("resolution failed"); },
        [](const CachedValues&) { return true; });
  };
  EXPECT_THROW(failing("k"), std::runtime_error);
  // Nothing is created on disk before the computation succeeds, not even the folder.
  EXPECT_FALSE(stdfs::exists(file().parent_path()));

  lookUp("old", {"kept"});
  EXPECT_THROW(failing("new"), std::runtime_error);
  // The entry of another key survives, since the file is replaced only once new values exist.
  EXPECT_EQ(content(), "\"old\"\n\"kept\"");
}

TEST_F(LauncherCache, IoFailuresAreWrappedWithTheirCause) {
  auto expectWrapped = [](auto action) {
    try {
      action();
      ADD_FAILURE() << "expected a failure";
    } catch (const platform::IoFailure&) {
      ADD_FAILURE() << "an I/O failure escaped unwrapped";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.typeName(), platform::kUncheckedIOException);
      // Stops here if there is no cause, because rethrowing a null exception pointer is undefined.
      ASSERT_TRUE(failure.cause());
      EXPECT_THROW(std::rethrow_exception(failure.cause()), platform::IoFailure);
      EXPECT_EQ(failure.message(), platform::describe(failure.cause()));
    }
  };
  // The output directory is a file, so the cache folder cannot be made.
  platform::writeFile(out_, "not a directory");
  expectWrapped([&] { lookUp("k", {"v"}); });

  // With the blocking file gone, the next failure can only come from the computation. An I/O
  // failure thrown there is wrapped too, unlike the runtime_error in the test above.
  stdfs::remove(out_);
  expectWrapped([&] {
    cachedComputedValueIn(
        out_, "entry", "k", []() -> CachedValues { throw platform::ioFailure("download broke"); },
        [](const CachedValues&) { return true; });
  });
}

// The mode picks the output directory of OutFiles, taken relative to the
// working directory when it is relative.
class LauncherCacheByMode : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = stdfs::current_path();
    stdfs::current_path(dir_.path());
  }
  // Runs before the members are destroyed, so the process has left the temporary directory by the
  // time dir_ goes away.
  void TearDown() override { stdfs::current_path(saved_); }

  testing_support::TempDir dir_;
  stdfs::path saved_;
};

TEST_F(LauncherCacheByMode, EachModeUsesItsOwnOutputDirectory) {
  using constants::OutFolderMode;
  for (OutFolderMode mode : constants::allOutFolderModes()) {
    const std::string value(constants::outFolderModeName(mode));
    // The mode is part of the entry name, so the entries stay apart even when the environment
    // sends both modes to one folder.
    const CachedValues stored = cachedComputedValue0(
        mode, "entry-" + value, "k", [&] { return CachedValues{value}; }, [](const CachedValues&) { return true; });
    EXPECT_THAT(stored, ElementsAre(value));
    // Joining an absolute path replaces the left side, so this expectation also holds when the
    // configured folder is absolute.
    const stdfs::path expected =
        dir_.path() / constants::OutFiles::shared().outFor(mode) / "brod-launcher" / ("entry-" + value);
    EXPECT_EQ(platform::readFile(expected), "\"k\"\n\"" + value + "\"");
  }
}

}  // namespace
}  // namespace brod::launcher
