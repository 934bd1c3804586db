#pragma once
// The platform facts the property store is seeded with, and the C library.

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform {

/// "user.dir", "java.io.tmpdir", "os.name", "os.arch", "os.version", the
/// separators, "java.version" and an empty "java.class.path", in the JVM's
/// spellings.
std::map<std::string, std::string, std::less<>> standardProperties();

/// "user.home" (from the password database, not HOME) and "user.name": the
/// seeds that cost a look-up in the name service.
std::map<std::string, std::string, std::less<>> userAccountProperties();

/// The GNU C library's version text, as `getconf GNU_LIBC_VERSION` prints it
/// ("glibc 2.36"); none under another C library.
std::optional<std::string> gnuLibcVersion();

}  // namespace platform
