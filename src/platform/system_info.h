#pragma once
// The platform facts the property store is seeded with.

#include <functional>
#include <map>
#include <string>

namespace platform {

/// "user.dir", "java.io.tmpdir", "os.name", "os.arch", "os.version", the
/// separators, "java.version" and an empty "java.class.path", in the JVM's
/// spellings.
std::map<std::string, std::string, std::less<>> standardProperties();

/// "user.home" (from the password database, not HOME) and "user.name": the
/// seeds that cost a look-up in the name service.
std::map<std::string, std::string, std::less<>> userAccountProperties();

}  // namespace platform
