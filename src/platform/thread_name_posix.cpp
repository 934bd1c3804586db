/*
 * Keeps each thread's full name in thread-local storage and gives the system a shortened copy.
 */
#include <pthread.h>

#include "platform/thread_name.h"

namespace platform {
namespace {

thread_local std::string threadName;

constexpr std::size_t kOsThreadNameLimit = 15;

// Cuts at most `limit` bytes without splitting a UTF-8 sequence.
std::string cutAtCharacter(const std::string& name, std::size_t limit) {
  if (name.size() <= limit) return name;
  // `name[end]` is the first byte dropped; while it continues a character, the cut moves back to
  // that character's start.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

}  // namespace

void setCurrentThreadName(std::string name) {
  // Taken before the name is moved away below.
  const std::string osName = cutAtCharacter(name, kOsThreadNameLimit);
#if defined(__APPLE__)
  pthread_setname_np(osName.c_str());
#else
  pthread_setname_np(pthread_self(), osName.c_str());
#endif
  threadName = std::move(name);
}

const std::string& currentThreadName() { return threadName; }

}  // namespace platform
