#pragma once
// System calls on descriptors that a signal may interrupt, called again until
// they complete or fail for another reason. For the platform layer's POSIX
// implementation files only.

#include <errno.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace platform::posix {

/// `call()`, a system call answering -1 with errno set when it fails, repeated
/// while a signal interrupts it; its last answer.
template <class Call>
auto retryInterrupted(Call call) {
  for (;;) {
    auto answer = call();
    if (answer != -1 || errno != EINTR) return answer;
  }
}

/// One read through `read()` (a ::read-shaped call for `size` bytes): the
/// count read, or -1 at the end of the input (0 only when `size` is 0). A
/// failure raises an input/output Failure of `failure` and the system's reason.
template <class Read>
std::ptrdiff_t readSome(Read read, std::size_t size, std::string_view failure) {
  const auto count = retryInterrupted(read);
  if (count < 0) throw ioFailure(std::string(failure) + std::strerror(errno));
  return count == 0 && size != 0 ? -1 : count;
}

/// All of `data` through `write(at, n)` (a ::write-shaped call); 0, or the
/// errno of the write that failed.
template <class Write>
int writeAll(Write write, const char* data, std::size_t size) {
  while (size > 0) {
    const auto count = retryInterrupted([&] { return write(data, size); });
    if (count < 0) return errno;
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return 0;
}

}  // namespace platform::posix
