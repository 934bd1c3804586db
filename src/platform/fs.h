#pragma once
// Files and directories.

#include <optional>
#include <string>

namespace platform {

inline constexpr std::string_view kNoSuchFileException = "java.nio.file.NoSuchFileException";

/// The whole content of a regular file, without following a symbolic link in
/// its last component. A missing file throws a Failure of kNoSuchFileException,
/// any other problem an input/output Failure.
std::string readFileNoFollow(const std::string& path);
/// Creates the directory and its missing parents (parents with mode 0777 less
/// the umask). The directory itself must end up owned by this user and not
/// writable by group or others: group and other write bits are removed from a
/// directory of ours, and one owned by another user is refused with an
/// input/output Failure.
void createPrivateDirectories(const std::string& path);
/// The path joined to the working directory when relative, not normalised.
std::string absolutePath(const std::string& path);
/// The absolute path with links resolved and no "." or ".." parts.
std::string canonicalPath(const std::string& path);

}  // namespace platform
