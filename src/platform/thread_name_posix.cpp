#include <pthread.h>

#include "platform/thread_name.h"

namespace platform {
namespace {
thread_local std::string threadName;
}

void setCurrentThreadName(std::string_view name) {
  threadName = std::string(name);
  std::string cut = threadName.substr(0, 15);
  pthread_setname_np(pthread_self(), cut.c_str());
}

const std::string& currentThreadName() { return threadName; }

}  // namespace platform
