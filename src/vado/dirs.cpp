/*
 * Each directory is a function-local static, computed on the first call and then returned by
 * reference, so all callers share one value. An exception during that computation leaves the
 * static uninitialized.
 */
#include "vado/dirs.h"

#include "platform/failure.h"
#include "platform/fs_path.h"
#include "platform/properties.h"

namespace vado {
namespace {

std::string userHome() {
  std::optional<std::string> home = platform::Properties::process().get("user.home");
  if (!home) throw platform::Failure(platform::kIllegalStateException, "\"user.home\" is not set");
  return *home;
}

}  // namespace

const Path& root() {
  static const Path value = Path::apply("/");
  return value;
}

const Path& pwd() {
  static const Path value = Path::apply(platform::FsPath::parse(".").toAbsolute());
  return value;
}

const Path& home() {
  static const Path value = Path::apply(userHome());
  return value;
}

}  // namespace vado
