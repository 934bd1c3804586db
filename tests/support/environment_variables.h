#pragma once
// Setting this process's environment variables from a test, on POSIX
// systems and on Windows alike (where the system's copy is the one that
// platform::getEnv reads).

#include <string>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#else
#include <stdlib.h>
#endif

namespace testing_support {

/// Sets the variable, to the empty text too; true when it worked.
inline bool setVariable(const std::string& name, const std::string& value) {
#ifdef _WIN32
  // std::filesystem::path converts UTF-8 to the system's UTF-16.
  return SetEnvironmentVariableW(std::filesystem::path(name).c_str(), std::filesystem::path(value).c_str()) != 0;
#else
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
#endif
}

inline void unsetVariable(const std::string& name) {
#ifdef _WIN32
  SetEnvironmentVariableW(std::filesystem::path(name).c_str(), nullptr);
#else
  ::unsetenv(name.c_str());
#endif
}

}  // namespace testing_support
