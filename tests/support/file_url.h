#pragma once
// The "file:" URL of a test's directory or file, written as the system's
// paths give it: "file:///tmp/x" on POSIX systems, "file:///C:/Users/x" on
// Windows. Gluing "file://" to a path text would give "file://C:\Users\x"
// there, which names no local file.

#include <filesystem>
#include <string>

#include "platform/fs_path.h"

namespace testing_support {

/// Without the "/" that marks an existing directory, so that a test may
/// append its own path below it.
inline std::string fileUrl(const std::filesystem::path& path) {
  std::string url = platform::FsPath::parse(path.string()).toUri();
  if (url.ends_with('/') && !url.ends_with(":///")) url.pop_back();
  return url;
}

}  // namespace testing_support
