/*
 * Swaps two paths with a single Linux rename call and sorts its errors: those meaning the swap is
 * not offered give false, others throw.
 */
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>

#include "platform/failure.h"
#include "platform/fs.h"

namespace platform {

bool exchangePaths(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return false;
  throw ioFailure("Cannot swap " + a.string() + " and " + b.string() + ": " + std::strerror(errno));
}

}  // namespace platform
