/*
 * Repeats a file move while Windows denies access to it, by pairing the general retry loop with a
 * test that picks out that one failure.
 */
#include "dirizada/cache/internal/windows_retries.h"

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace dirizada::cache::internal {
namespace {

bool onWindows() {
  static const bool windows =
      platform::toLowerAscii(platform::Properties::process().getOr("os.name", "")).find("windows") != std::string::npos;
  return windows;
}

}  // namespace

bool accessDeniedOnWindows(std::exception_ptr failure) {
  if (!onWindows()) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const platform::Failure& caught) {
    return caught.typeName() == platform::kAccessDeniedException;
  } catch (...) {
    return false;
  }
}

void moveWhenFree(const std::filesystem::path& from, const std::filesystem::path& to, const Retry& retry) {
  retry.retry(
      [&] {
        platform::moveReplacing(from, to);
        // The retry loop keeps the action's result in an optional, so the action has to return a
        // value; true only marks that the move succeeded.
        return true;
      },
      accessDeniedOnWindows);
}

}  // namespace dirizada::cache::internal
