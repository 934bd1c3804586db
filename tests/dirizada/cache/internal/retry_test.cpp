/*
 * Checks how Retry repeats a failing or empty action and how ThreadUtil names pools and threads.
 * The actions count their own calls, so each test can compare the number of attempts with the
 * policy's count. Pauses are a few milliseconds, and only the growing pause is measured against a
 * clock.
 */
#include "dirizada/cache/internal/retry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "dirizada/cache/internal/thread_util.h"

namespace dirizada::cache::internal {
namespace {

// An exception_ptr can be inspected only by throwing it again. A runtime_error may be retried;
// anything else, such as a logic_error, ends the attempts at once.
const Retry::Accepted kRuntimeErrors = [](std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::runtime_error&) {
    return true;
  } catch (...) {
    return false;
  }
};

TEST(Retry, AcceptedFailuresAreRetriedUpToTheCount) {
  const Retry policy{5, Duration::ofMillis(1), 2.0};
  int attempts = 0;
  // The count includes the first attempt: with 5, four failures and a success on the fifth call
  // still return 42. One more failure lets the last exception out, as the next case shows.
  EXPECT_EQ(policy.retry(
                [&] {
                  if (++attempts < 5) throw std::runtime_error("transient");
                  return 42;
                },
                kRuntimeErrors),
            42);
  EXPECT_EQ(attempts, 5);
  attempts = 0;
  EXPECT_THROW(policy.retry(
                   [&]() -> int {
                     ++attempts;
                     throw std::runtime_error("always");
                   },
                   kRuntimeErrors),
               std::runtime_error);
  EXPECT_EQ(attempts, 5);
  attempts = 0;
  EXPECT_THROW(policy.retry(
                   [&]() -> int {
                     ++attempts;
                     throw std::logic_error("other");
                   },
                   kRuntimeErrors),
               std::logic_error);
  EXPECT_EQ(attempts, 1);
  attempts = 0;
  const Retry once{1, Duration::ofMillis(1), 2.0};
  EXPECT_THROW(once.retry(
                   [&]() -> int {
                     ++attempts;
                     throw std::runtime_error("x");
                   },
                   kRuntimeErrors),
               std::runtime_error);
  EXPECT_EQ(attempts, 1);
}

TEST(Retry, EmptyResultsAskForAnotherAttemptAfterAGrowingPause) {
  // The count of 2 is lower than the four attempts made below, which is what shows that empty
  // results are not counted.
  const Retry policy{2, Duration::ofMillis(20), 2.0};
  int attempts = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(policy.retryOpt([&]() -> std::optional<int> {
    // Calls one to three return nothing and the fourth returns 7, so there are exactly three
    // pauses.
    if (++attempts < 4) return std::nullopt;
    return 7;
  }),
            7);
  // Pauses of 20, 40 and 80 ms; empty results do not use up the count.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
  EXPECT_EQ(attempts, 4);
  EXPECT_EQ(policy.toString(), "Retry(2,20000000 ns,2.000000)");
}

TEST(ThreadUtil, PoolsNumberThemselvesAndTheirThreads) {
  const std::string first = ThreadUtil::daemonThreadFactory("")();
  const std::string second = ThreadUtil::daemonThreadFactory("")();
  ASSERT_TRUE(first.starts_with("dirizada-pool-"));
  // The prefix "dirizada-pool-" has 14 characters, and stoi stops at the dash after the number.
  // The number is read, not fixed, because other pools in this process may have been numbered
  // earlier.
  const int number = std::stoi(first.substr(14));
  EXPECT_EQ(first, "dirizada-pool-" + std::to_string(number) + "-thread-1");
  EXPECT_EQ(second, "dirizada-pool-" + std::to_string(number + 1) + "-thread-1");
  // A named factory has no pool number; calling the same one again raises only the thread number.
  const auto named = ThreadUtil::daemonThreadFactory("dirizada-progress-bars");
  EXPECT_EQ(named(), "dirizada-progress-bars-thread-1");
  EXPECT_EQ(named(), "dirizada-progress-bars-thread-2");
}

}  // namespace
}  // namespace dirizada::cache::internal
