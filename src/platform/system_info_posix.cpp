#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/system_info.h"

namespace platform {
namespace {

std::string osName(const utsname& uts) {
  std::string sys = uts.sysname;
  if (sys == "Darwin") return "Mac OS X";
  return sys;
}

// The JVM reports x86-64 as "amd64" on Linux and "x86_64" on macOS.
std::string osArch(const utsname& uts) {
  std::string machine = uts.machine;
  std::string sys = uts.sysname;
  if (machine == "x86_64") return sys == "Darwin" ? "x86_64" : "amd64";
  if (machine == "arm64") return "aarch64";
  return machine;
}

std::string userHome(const passwd* user) { return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "?"; }

std::string userName(const passwd* user) { return user != nullptr && user->pw_name != nullptr ? user->pw_name : "?"; }

// A working directory that cannot be read (deleted) leaves "user.dir" empty.
std::string userDir() {
  try {
    return workingDirectory();
  } catch (const IoFailure&) {
    return "";
  }
}

}  // namespace

std::map<std::string, std::string, std::less<>> standardProperties() {
  utsname uts{};
  uname(&uts);
  return {
      {"file.separator", "/"},  {"java.class.path", ""},  {"java.io.tmpdir", "/tmp"}, {"java.version", "23.0.1"},
      {"line.separator", "\n"}, {"os.arch", osArch(uts)}, {"os.name", osName(uts)},   {"os.version", uts.release},
      {"path.separator", ":"},  {"user.dir", userDir()},
  };
}

std::map<std::string, std::string, std::less<>> userAccountProperties() {
  // One look-up for both: each reads the name-service configuration and the
  // password file.
  const passwd* user = getpwuid(getuid());
  return {{"user.home", userHome(user)}, {"user.name", userName(user)}};
}

std::optional<std::string> gnuLibcVersion() {
#ifdef _CS_GNU_LIBC_VERSION
  std::size_t size = confstr(_CS_GNU_LIBC_VERSION, nullptr, 0);
  if (size <= 1) return std::nullopt;
  std::string text(size, '\0');
  confstr(_CS_GNU_LIBC_VERSION, text.data(), size);
  text.resize(size - 1);
  return text;
#else
  return std::nullopt;
#endif
}

}  // namespace platform
