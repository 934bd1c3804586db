#pragma once
// A progress logger that keeps what the JVM index loading tells it.

#include <optional>
#include <string>
#include <vector>

#include "dirizada/cache/cache_logger.h"

namespace dirizada::jvm {

class RecordingLogger : public cache::CacheLogger {
 public:
  void init(std::optional<int>) override { events.push_back("init"); }
  void pickedModuleVersion(const std::string& module, const std::string& version) override {
    events.push_back("picked " + module + ":" + version);
  }
  void stop() override { events.push_back("stop"); }
  std::vector<std::string> events;
};

}  // namespace dirizada::jvm
