/*
 * Checks which failures a retried file operation may try again, and what a move leaves on disk.
 * The first test counts the runs of a failing action under accessDeniedOnWindows, with an expected
 * count that depends on the platform; the second drives moveWhenFree on real files in a temporary
 * directory. Both use a limit of 3 attempts and a 1 ms duration, so even the retried case ends
 * quickly.
 */
#include "dirizada/cache/internal/windows_retries.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/failure.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace dirizada::cache::internal {
namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

TEST(WindowsRetries, OnlyAnAccessDeniedFailureIsTriedAgainAndOnlyOnWindows) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    int attemptsOnWindows;
  };
  const Case cases[] = {
      {"access denied", [] { throw platform::IoFailure(platform::kAccessDeniedException, "in use"); }, 3},
      {"other input/output failure", [] { throw platform::ioFailure("disk full"); }, 1},
      {"missing file", [] { throw platform::Failure(platform::kNoSuchFileException, "gone"); }, 1},
      {"not a Failure", [] { throw std::runtime_error("access denied"); }, 1},
  };
  const Retry retry{3, Duration::ofMillis(1), 1.0};
  for (const Case& c : cases) {
    int attempts = 0;
    EXPECT_ANY_THROW(retry.retry(
        [&] {
          // Counted before the throw, which skips the return below; that return only gives the
          // lambda a value type.
          ++attempts;
          c.fail();
          return 0;
        },
        accessDeniedOnWindows))
        << c.name;
    // Off Windows even access denied gets 1 attempt; on Windows it uses up all 3.
    EXPECT_EQ(attempts, kWindows ? c.attemptsOnWindows : 1) << c.name;
  }
}

TEST(WindowsRetries, AMoveReplacesTheFileThereAndAFailedOneSaysWhy) {
  testing_support::TempDir dir;
  dir.write("target", "old");
  dir.write("source", "new");
  const Retry retry{3, Duration::ofMillis(1), 1.0};
  moveWhenFree(dir / "source", dir / "target", retry);
  EXPECT_EQ(dir.read("target"), "new");
  EXPECT_FALSE(platform::exists(dir / "source"));
  try {
    moveWhenFree(dir / "source", dir / "target", retry);
    ADD_FAILURE() << "moved a missing file";
  } catch (const platform::IoFailure& failure) {
    EXPECT_NE(failure.message()->find("cannot move " + (dir / "source").string()), std::string::npos)
        << failure.toString();
  }
  // The failed second move must leave the result of the first in place.
  EXPECT_EQ(dir.read("target"), "new");
}

}  // namespace
}  // namespace dirizada::cache::internal
