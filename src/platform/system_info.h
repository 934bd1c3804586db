#pragma once
// The platform facts the property store is seeded with.

#include <functional>
#include <map>
#include <string>

namespace platform {

/// "user.home" (from the password database, not HOME), "user.name", "user.dir",
/// "java.io.tmpdir", "os.name", "os.arch", "os.version", the separators,
/// "java.version" and an empty "java.class.path", in the JVM's spellings.
std::map<std::string, std::string, std::less<>> standardProperties();

}  // namespace platform
