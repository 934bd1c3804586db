#pragma once
// Files: whole-file reads and writes, atomic replacement, directories, and
// deletes that never follow links. Failures are platform::IoFailure whose
// message names the path and the system's reason.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

/// The whole content of a file, as bytes.
std::string readFile(const std::filesystem::path& path);
/// The whole content of a file that must be well-formed UTF-8 (an IoFailure otherwise).
std::string readUtf8File(const std::filesystem::path& path);
/// Creates the file or truncates it, then writes the content.
void writeFile(const std::filesystem::path& path, std::string_view content);
/// Writes the content to a fresh temporary file in the same directory and
/// renames it over `path`, so readers see the old content or the new, never a
/// mix. The temporary file is removed when anything fails.
void replaceFileAtomically(const std::filesystem::path& path, std::string_view content);
/// Creates the directory and any missing parents; an existing one is fine.
void createDirectories(const std::filesystem::path& path);
/// Whether something exists at the path, links followed (a dangling link does not).
bool exists(const std::filesystem::path& path);
/// Deletes the path and, for a directory, everything below it. Links are
/// deleted themselves, never followed; a missing path is no failure.
void deleteRecursively(const std::filesystem::path& path);

}  // namespace platform
