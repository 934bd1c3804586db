#include "brod/client/repeat_collapsing_log.h"

#include <gtest/gtest.h>

namespace brod::client {
namespace {

TEST(RepeatCollapsingLog, CountsTriesThatRepeatThePreviousLines) {
  std::vector<std::string> written;
  {
    RepeatCollapsingLog log([&](const std::string& line) { written.push_back(line); });
    auto tryLines = [&](std::initializer_list<const char*> lines) {
      auto sink = log.tryLog();
      for (const char* line : lines) sink(line);
      log.endTry();
    };
    tryLines({"probe", "pid?"});
    tryLines({"probe", "pid?"});
    tryLines({"probe", "pid?"});
    tryLines({"probe", "started"});
    tryLines({"probe", "started"});
    tryLines({});
  }
  EXPECT_EQ(written, (std::vector<std::string>{"probe", "pid?", "(the 2 next tries logged the same lines)", "probe",
                                               "started", "(the 1 next try logged the same lines)"}));
}

TEST(RepeatCollapsingLog, PassesNewLinesOnAsTheyAreLogged) {
  // The sink stamps lines with the time, so a try that waits must not hold
  // back what it has logged before the wait.
  std::vector<std::string> written;
  RepeatCollapsingLog log([&](const std::string& line) { written.push_back(line); });
  auto sink = log.tryLog();
  sink("probe");
  sink("waiting");
  EXPECT_EQ(written, (std::vector<std::string>{"probe", "waiting"}));
  log.endTry();

  sink = log.tryLog();
  sink("probe");
  EXPECT_EQ(written.size(), 2u);  // so far a repeat
  sink("started");
  EXPECT_EQ(written, (std::vector<std::string>{"probe", "waiting", "probe", "started"}));
  log.endTry();

  // A try that stops short of the previous one's lines is no repeat.
  sink = log.tryLog();
  sink("probe");
  log.endTry();
  EXPECT_EQ(written.back(), "probe");
  EXPECT_EQ(written.size(), 5u);
}

}  // namespace
}  // namespace brod::client
