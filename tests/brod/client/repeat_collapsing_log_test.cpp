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

}  // namespace
}  // namespace brod::client
