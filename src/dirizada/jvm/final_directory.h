#pragma once
// Finding the JVM home inside an unpacked JVM archive.

#include <filesystem>
#include <string>

#include "dirizada/util/task.h"

namespace dirizada::jvm {

/// When run: the one directory at the root of `directory` (names beginning
/// with "." do not count, so macOS "._" files are passed over), and on
/// "darwin" its "Contents/Home" when that is a directory. Fails with
/// EmptyArchive, UnexpectedContentInArchive or NoDirectoryFoundInArchive.
util::Task<std::filesystem::path> finalDirectory(std::string archiveUrl, std::filesystem::path directory,
                                                 std::string os);

}  // namespace dirizada::jvm
