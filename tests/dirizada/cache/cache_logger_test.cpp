/*
 * Checks that a logger is started before a piece of work and stopped after it, including when the
 * work throws. The same bracket exists for a block run at once and for a task run later, where it
 * applies to each run. A recording logger turns the calls into a list, so order and number are
 * compared together.
 */
#include "dirizada/cache/cache_logger.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/concurrency.h"

namespace dirizada::cache {
namespace {

// Keeps the order of the start and stop calls only; the argument of init is ignored.
class RecordingLogger : public CacheLogger {
 public:
  void init(std::optional<int>) override { events.push_back("init"); }
  void stop() override { events.push_back("stop"); }
  std::vector<std::string> events;
};

TEST(CacheLogger, UseBracketsTheBlock) {
  RecordingLogger logger;
  int runs = 0;
  logger.use([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  // The exception must reach the caller, yet "stop" is still recorded after it.
  EXPECT_THROW(logger.use([] { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_EQ(logger.events, (std::vector<std::string>{"init", "stop", "init", "stop"}));
  NopCacheLogger nop;
  // A logger that does nothing must still run the block, so the count rises to 2.
  nop.use([&] { ++runs; });
  nop.downloadProgress("u", 1);
  EXPECT_EQ(runs, 2);
}

TEST(CacheLogger, UsingBracketsEachRunOfATask) {
  auto logger = std::make_shared<RecordingLogger>();
  const auto context = platform::ExecutionContext::global();
  const auto task = logger->using_().apply(util::Task<int>::delay([] { return 5; }));
  // Wrapping alone starts nothing; the logger is first touched when the task runs.
  EXPECT_TRUE(logger->events.empty());
  EXPECT_EQ(task.unsafeRun(context), 5);
  EXPECT_EQ(task.unsafeRun(context), 5);
  EXPECT_EQ(logger->events, (std::vector<std::string>{"init", "stop", "init", "stop"}));

  auto failing = std::make_shared<RecordingLogger>();
  const auto failed =
      failing->using_().apply(util::Task<int>::delay([]() -> int { throw std::runtime_error("boom"); }));
  EXPECT_THROW(failed.unsafeRun(context), std::runtime_error);
  EXPECT_EQ(failing->events, (std::vector<std::string>{"init", "stop"}));
}

TEST(CacheLogger, AWrappedTaskKeepsItsLoggerAlive) {
  // A weak pointer observes the logger without owning it; a shared one would keep it alive and
  // prove nothing.
  std::weak_ptr<RecordingLogger> watched;
  util::Task<int> task = util::Task<int>::point(0);
  {
    auto logger = std::make_shared<RecordingLogger>();
    watched = logger;
    task = logger->using_().apply(util::Task<int>::delay([] { return 5; }));
  }
  // The local owner is gone at this point, so the task itself must hold the logger. Holding a
  // plain reference instead would leave the run below with a destroyed object.
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(task.unsafeRun(platform::ExecutionContext::global()), 5);
  EXPECT_EQ(watched.lock()->events, (std::vector<std::string>{"init", "stop"}));
}

}  // namespace
}  // namespace dirizada::cache
