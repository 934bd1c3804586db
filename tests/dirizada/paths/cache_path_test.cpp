/*
 * Checks how CachePath maps URLs to files below a cache root, how it names lock and temporary
 * files, and how its structure lock behaves. The mapping tests run tables of literal inputs
 * against exact paths or failure texts. The lock tests work in a temporary directory, and several
 * open a second platform::LockFile on `.structure.lock` to see from outside whether the lock is
 * held. One test changes the process-wide `file.separator` property, so it has to put the old
 * value back before other tests read it.
 */
#include "dirizada/paths/cache_path.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/concurrency.h"
#include "platform/failure.h"
#include "platform/file_lock.h"
#include "platform/properties.h"
#include "support/failure_text.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

namespace dirizada::paths {
namespace {

using testing_support::failureText;
using testing_support::kWindowsPaths;
using testing_support::nativeSeparators;

struct MappingCase {
  std::string url;
  // Passed beside the URL, not in it: "u" with host h gives the element `u%40h`, and no value
  // leaves whatever user the URL itself names.
  std::optional<std::string> user;
  // Matters for `file:` URLs: false maps them to the file they name, true to a copy below `file`
  // in the cache root.
  bool cacheLocal;
  std::string expected;  // written with "/", which is "\\" on Windows
  bool windowsOnly = false;
};

TEST(CachePathTest, MapsUrlsToCacheFiles) {
  const MappingCase cases[] = {
      {"https://h/maven2/a/b/1.0/b-1.0.jar", std::nullopt, false, "/c/https/h/maven2/a/b/1.0/b-1.0.jar"},
      {"https://h/maven2/a/b/1.0/b-1.0.jar", "u", false, "/c/https/u%40h/maven2/a/b/1.0/b-1.0.jar"},
      {"http://h:8080/x", std::nullopt, false, "/c/http/h%3A8080/x"},
      {"https://h/a/b/", std::nullopt, false, "/c/https/h/a/b/.directory"},
      {"https://h/", std::nullopt, false, "/c/https/h/.directory"},
      {"https:///x", std::nullopt, false, "/c/https/x"},
      {"https://h//x", std::nullopt, false, "/c/https/h/x"},
      {"https://h/x?a=b&c", std::nullopt, false, "/c/https/h/x%3Fa%3Db%26c"},
      {"https://h/a b%c~-_", std::nullopt, false, "/c/https/h/a%20b%25c~-_"},
      {"https://h/%2e%2e/x", std::nullopt, false, "/c/https/h/%252e%252e/x"},
      // Names that only start or end with dots are elements like any other.
      {"https://h/.../.x/..y/z./x", std::nullopt, false, "/c/https/h/.../.x/..y/z./x"},
      // A password in the URL never becomes part of the path.
      {"https://u:secret@h/x", std::nullopt, false, "/c/https/u%40h/x"},
      {"file:/home/u/a.jar", std::nullopt, false, "/home/u/a.jar"},
      {"file:///home/u/a.jar", std::nullopt, false, "/home/u/a.jar"},
      {"file:/home/u/a%20b.jar", std::nullopt, false, "/home/u/a b.jar"},
      {"file:/home/u/x y.jar", std::nullopt, false, "/home/u/x y.jar"},
      {"file:/home/u/a.jar", std::nullopt, true, "/c/file/home/u/a.jar"},
      // The drive's ":" is escaped like any other in the cache.
      {"file:///C:/Users/u/a.jar", std::nullopt, true, "/c/file/C%3A/Users/u/a.jar"},
      // A drive begins the path of a local file, also in a URL that is no URI.
      {"file:///C:/Users/u/a.jar", std::nullopt, false, "C:/Users/u/a.jar", true},
      {"file:/C:/Users/u/a%20b.jar", std::nullopt, false, "C:/Users/u/a b.jar", true},
      {"file:///C:/Users/John Smith/a.jar", std::nullopt, false, "C:/Users/John Smith/a.jar", true},
  };
  for (const auto& c : cases) {
    if (c.windowsOnly && !kWindowsPaths) continue;
    // The root is deliberately not normalized: `/c/./d/..` has to come out as plain `/c` in each
    // cached result.
    EXPECT_EQ(CachePath::localFile(c.url, "/c/./d/..", c.user, c.cacheLocal).string(), nativeSeparators(c.expected))
        << c.url;
  }
}

// On Windows a backslash separates paths: there it is escaped, so that it
// can neither add path elements nor climb out of the cache.
TEST(CachePathTest, ABackslashIsACharacterOfItsSegmentWhereItWouldSeparate) {
  const struct {
    std::string separator;
    std::string url;
    std::string expected;
  } cases[] = {
      {"/", "https://h/a\\b", "/c/https/h/a\\b"},
      {"\\", "https://h/a\\b", "/c/https/h/a%5Cb"},
      {"\\", "https://h/a\\..\\..\\..\\x", "/c/https/h/a%5C..%5C..%5C..%5Cx"},
      {"\\", "https://h\\..\\..\\x", "/c/https/h%5C..%5C..%5Cx"},
      {"\\", "https://h/a%5Cb", "/c/https/h/a%255Cb"},
  };
  // These are the properties of the whole process, because localFile takes no separator argument.
  platform::Properties& properties = platform::Properties::process();
  const std::string separator = properties.getOr("file.separator", "/");
  for (const auto& c : cases) {
    // Where the system separates with a backslash, no setting makes it a
    // character of its name again.
    if (kWindowsPaths && c.separator == "/") continue;
    // The same URL expects `a\b` under one separator and `a%5Cb` under the other, so localFile has
    // to look the property up on each call; a value kept from the first call would break the later
    // rows.
    properties.set("file.separator", c.separator);
    EXPECT_EQ(CachePath::localFile(c.url, "/c", std::nullopt, false).string(), nativeSeparators(c.expected)) << c.url;
  }
  // EXPECT_EQ lets the loop go on after a mismatch, so the old separator is restored then too.
  properties.set("file.separator", separator);
}

TEST(CachePathTest, RefusesUrlsThatAreNoCachePaths) {
  // The length is given because a constructor from a C string would stop at the NUL and keep 11 of
  // the 13 characters.
  const std::string kWithNul("https://h/a\0b", 13);
  // Each text is the type name plus the full message. The password row shows that the message
  // masks it as `****`, while the control character rows repeat the URL unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"h/x", "java.net.MalformedURLException: No protocol found in URL h/x"},
      {":/x", "java.net.MalformedURLException: No protocol found in URL :/x"},
      {"/a:/x", "java.net.MalformedURLException: No protocol found in URL /a:/x"},
      {"mailto:x", "java.net.MalformedURLException: URL mailto:x doesn't contain an absolute path"},
      {"https:", "java.net.MalformedURLException: URL https: doesn't contain an absolute path"},
      {"https://h/a/../b",
       "java.lang.IllegalArgumentException: https://h/a/../b contains at least one redundant path element"},
      {"https://h/./b",
       "java.lang.IllegalArgumentException: https://h/./b contains at least one redundant path element"},
      {"https://h/a/..",
       "java.lang.IllegalArgumentException: https://h/a/.. contains at least one redundant path element"},
      {"https://../x", "java.lang.IllegalArgumentException: https://../x contains at least one redundant path element"},
      {"https://u:pw@h/../../x",
       "java.lang.IllegalArgumentException: https://u:****@h/../../x contains at least one redundant path element"},
      {"https://h/a\nb", "java.lang.IllegalArgumentException: URL https://h/a\nb contains a control character"},
      {kWithNul, "java.lang.IllegalArgumentException: URL " + kWithNul + " contains a control character"},
      {"file://host/a.jar", "java.lang.IllegalArgumentException: URI has an authority component"},
      {"file:/a.jar?x", "java.lang.IllegalArgumentException: URI has a query component"},
      {"file:/repo/org/name/1%2F..%2F..%2F..%2F..%2Foutside/name-1.pom",
       "java.lang.IllegalArgumentException: URL file:/repo/org/name/1%2F..%2F..%2F..%2F..%2Foutside/name-1.pom hides "
       "a path separator or a \".\" or \"..\" element in escapes"},
  };
  for (const auto& [url, message] : cases) {
    // failureText answers "no failure" when nothing is thrown, so a URL that is wrongly accepted
    // shows up as a mismatch.
    EXPECT_EQ(failureText([&] { CachePath::localFile(url, "/c", std::nullopt, false); }), message) << url;
  }
}

TEST(CachePathTest, RefusesUserNamesThatWouldAddPathElements) {
  // A backslash is refused here on every system, unlike one in the URL, which is kept or escaped
  // depending on the separator.
  for (const std::string user : {"a/b", "a\\b", "..", "x\ty"}) {
    const auto text = failureText([&] { CachePath::localFile("https://h/x", "/c", user, false); });
    if (user == "..") {
      // "..@h" is one harmless element.
      EXPECT_EQ(text, "no failure");
    } else {
      EXPECT_NE(text.find("java.lang.IllegalArgumentException"), std::string::npos) << user;
    }
  }
}

TEST(CachePathTest, EscapesUtf16Units) {
  // An escape is "%" and two digits: the unit shifted right by four, then its low four bits.
  // Digits from 10 up count on from "A" without a limit. U+0100 gives 16 and 0, so "G" and "0";
  // U+4E2D gives 0x4E2 = 1250, and 65 + 1240 = 1305 is U+0519, followed by "D". Units up to U+0080
  // outside the listed ASCII characters stay as they are; U+0081 is the first to be escaped by
  // value.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" %$&+,:;=?@<>#", "%20%25%24%26%2B%2C%3A%3B%3D%3F%40%3C%3E%23"},
      {"a/B-9_~!*'()[]", "a/B-9_~!*'()[]"},
      {"\x7f\xc2\x80", "\x7f\xc2\x80"},
      {"\xc2\x81", "%81"},
      {"\xc3\xa9", "%E9"},
      {"a b\xc3\xa9", "a%20b%E9"},  // ASCII before a non-ASCII unit
      {"\xc4\x80", "%G0"},          // U+0100
      {"\xe4\xb8\xad",
       "%\xd4\x99"
       "D"},  // U+4E2D: %, U+0519, D
      {"\xf0\x9f\x98\x80",
       "%\xe0\xb6\xba"
       "D%\xe0\xb8\x97"
       "0"},  // two surrogates, each escaped
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(CachePath::escape(text), escaped) << text;
}

TEST(CachePathTest, NamesSideFilesBesideTheFile) {
  EXPECT_EQ(CachePath::lockFile(nativeSeparators("/d/b.jar")).string(), nativeSeparators("/d/b.jar.lock"));
  EXPECT_EQ(CachePath::temporaryFile(nativeSeparators("/d/b.jar")).string(), nativeSeparators("/d/.b.jar.part"));
}

TEST(CachePathTest, LockForGivesOneLockPerPathText) {
  // Addresses are compared because lockFor returns a reference to a shared lock. The key is the
  // text without normalization, so callers exclude each other only if they spell the path alike.
  EXPECT_EQ(&CachePath::lockFor("/a/b"), &CachePath::lockFor("/a/b"));
  EXPECT_NE(&CachePath::lockFor("/a/b"), &CachePath::lockFor("/a/b/"));
}

TEST(CachePathTest, ReadsSettings) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> properties;
    CachePath::Settings expected;
  };
  // Expected values are retry count, initial delay in ms, multiplier and throwExceptions. Whole
  // numbers may be hexadecimal ("0x10" is 16, "#ff" is 255) or octal ("010" is 8). Text that does
  // not parse leaves the default, and only "true" in any case turns exceptions on, so "yes" means
  // false.
  const Case cases[] = {
      {{}, {5, 10, 2.0, false}},
      {{{"dirizada.structure-lock-retry-count", "0x10"}}, {16, 10, 2.0, false}},
      {{{"dirizada.structure-lock-retry-count", "010"}, {"dirizada.structure-lock-retry-initial-delay-ms", "#ff"}},
       {8, 255, 2.0, false}},
      {{{"dirizada.structure-lock-retry-count", "many"}, {"dirizada.structure-lock-retry-initial-delay-ms", "-"}},
       {5, 10, 2.0, false}},
      {{{"dirizada.structure-lock-retry-multiplier", "1.5"}, {"dirizada.cache.throw-exceptions", "TRUE"}},
       {5, 10, 1.5, true}},
      {{{"dirizada.structure-lock-retry-multiplier", "fast"}, {"dirizada.cache.throw-exceptions", "yes"}},
       {5, 10, 2.0, false}},
  };
  for (const auto& c : cases) {
    // A fresh set for each row keeps settings from leaking between rows or into the process.
    platform::Properties properties;
    for (const auto& [name, value] : c.properties) properties.set(name, value);
    const auto settings = CachePath::Settings::from(properties);
    EXPECT_EQ(settings.retryCount, c.expected.retryCount);
    EXPECT_EQ(settings.retryInitialDelayMs, c.expected.retryInitialDelayMs);
    EXPECT_EQ(settings.retryMultiplier, c.expected.retryMultiplier);
    EXPECT_EQ(settings.throwExceptions, c.expected.throwExceptions);
  }
}

TEST(CachePathTest, StructureLockRunsTheActionAndCreatesTheLockFile) {
  testing_support::TempDir dir;
  // Neither directory exists yet, so taking the lock has to create both.
  const auto cache = dir / "deep/cache";
  EXPECT_EQ(CachePath::withStructureLock(cache, [] { return 42; }), 42);
  EXPECT_TRUE(std::filesystem::is_regular_file(cache / ".structure.lock"));
  // The action's own failure passes unchanged and is not retried.
  int runs = 0;
  EXPECT_EQ(failureText([&] {
              CachePath::withStructureLock(cache, [&] {
                ++runs;
                throw platform::ioFailure("boom");
              });
            }),
            "java.io.IOException: boom");
  EXPECT_EQ(runs, 1);
}

TEST(CachePathTest, StructureLockRetriesAnUnopenableLockFileWithBackOff) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / ".structure.lock");  // a directory cannot be opened as the lock
  const auto start = std::chrono::steady_clock::now();
  try {
    CachePath::withStructureLock(dir.path(), [] {});
    FAIL() << "no failure";
  } catch (const CachePath::StructureLockException& failure) {
    EXPECT_EQ(failure.typeName(), "dirizada.paths.CachePath$StructureLockException");
    EXPECT_TRUE(failure.cause());
  }
  // Five tries at the default settings have four waits between them: 10 + 20 + 40 + 80 = 150 ms.
  // Only a lower bound is checked, since a busy machine may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));

  // Raised as it is, unwrapped: an IOException, or on Windows its
  // AccessDeniedException.
  CachePath::Settings throwing;
  throwing.throwExceptions = true;
  try {
    CachePath::withStructureLock(
        dir.path(), [] {}, throwing);
    ADD_FAILURE() << "no failure";
  } catch (const CachePath::StructureLockException& failure) {
    // This handler stands before the IoFailure one, so a wrapped failure is reported even if its
    // type is also an IoFailure.
    ADD_FAILURE() << failure.toString();
  } catch (const platform::IoFailure&) {
  }
}

TEST(CachePathTest, StructureLockIsNotReentrant) {
  testing_support::TempDir dir;
  CachePath::Settings single;
  // One try makes the inner call give up at once instead of backing off.
  single.retryCount = 1;
  // The inner call fails while the outer one holds the lock on the same thread. Its exception is
  // then the outer action's own failure and passes through to here.
  const auto text = failureText([&] {
    CachePath::withStructureLock(
        dir.path(),
        [&] {
          CachePath::withStructureLock(
              dir.path(), [] {}, single);
        },
        single);
  });
  EXPECT_NE(text.find("StructureLockException"), std::string::npos) << text;
}

TEST(CachePathTest, StructureLockFollowsALockFileDeletedBetweenUses) {
  // The lock file stays open between uses; one deleted meanwhile must not be
  // what the next use locks, or it would exclude nobody.
  testing_support::TempDir dir;
  const auto cache = dir / "cache";
  // Creates the lock file and leaves it open for the rounds below.
  CachePath::withStructureLock(cache, [] {});
  for (const bool wholeDirectory : {false, true}) {
    SCOPED_TRACE(wholeDirectory);
    std::error_code error;
    // The error_code overload reports a refused removal instead of throwing, which the Windows
    // case below needs.
    std::filesystem::remove_all(wholeDirectory ? cache : cache / ".structure.lock", error);
    // Windows keeps a folder that holds a file open elsewhere (the lock file
    // kept open here), so nobody can take the cache away from under it.
    if (error && kWindowsPaths && wholeDirectory) continue;
    ASSERT_FALSE(error) << error.message();
    // The other handle opens whatever file is at the path now. Its tryLock is refused only if the
    // structure lock is on that same file; a lock on the deleted one would let it through.
    const bool excludesOthers = CachePath::withStructureLock(cache, [&] {
      platform::LockFile other((cache / ".structure.lock").string());
      return !other.tryLock();
    });
    EXPECT_TRUE(excludesOthers);
  }
}

TEST(CachePathTest, StructureLockIsSharedByThreadsAndExcludesOtherHolders) {
  // Another handle on the lock file stands for another process.
  testing_support::TempDir dir;
  const std::string lockPath = (dir / ".structure.lock").string();
  platform::CountDownLatch bothInside(2);
  // Starts as true, so the final check passes only if an attempt made inside the action was
  // refused.
  std::atomic<bool> otherLocked{true};
  const auto holdTogether = [&] {
    CachePath::withStructureLock(dir.path(), [&] {
      // Counting down comes before waiting; the other way round, both threads would wait for each
      // other until the timeout.
      bothInside.countDown();
      // Waits for the other thread inside, which a lock that queued the
      // threads would never let in.
      EXPECT_TRUE(bothInside.await(std::chrono::seconds(30)));
      platform::LockFile other(lockPath);
      if (!other.tryLock()) otherLocked = false;
    });
  };
  std::thread first(holdTogether);
  std::thread second(holdTogether);
  first.join();
  second.join();
  EXPECT_FALSE(otherLocked);
  platform::LockFile other(lockPath);
  // The last thread to leave has to release the file lock, or this attempt would be refused.
  EXPECT_TRUE(other.tryLock());
}

TEST(CachePathTest, AnotherHolderGetsTheStructureLockWhileThreadsKeepTakingIt) {
  testing_support::TempDir dir;
  // Puts the lock file in place before the threads and the other holder open it.
  CachePath::withStructureLock(dir.path(), [] {});
  std::atomic<bool> done{false};
  std::atomic<int> entries{0};
  std::vector<std::thread> threads;
  // With four threads, uses overlap almost without a gap, which is what could starve another
  // holder.
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      while (!done) {
        CachePath::withStructureLock(dir.path(), [&] {
          ++entries;
          std::this_thread::yield();
        });
      }
    });
  }
  platform::LockFile other((dir / ".structure.lock").string());
  // Blocks until the lock is free. If the threads handed a shared hold from one to the next
  // without letting go, the test would hang here.
  other.lock();
  // Nobody of this process comes in while the other holder has it.
  const int seen = entries;
  // Gives the threads many chances to run, so that one getting in would raise the count.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  EXPECT_EQ(entries, seen);
  // Released before the join: a thread waiting for the lock sees `done` only after its call
  // returns.
  other.unlock();
  done = true;
  for (auto& thread : threads) thread.join();
}

}  // namespace
}  // namespace dirizada::paths
