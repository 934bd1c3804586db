#pragma once
// Files: whole-file reads and writes, atomic replacement, directories, and
// deletes that never follow links. Failures are platform::IoFailure whose
// message names the path and the system's reason.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kNoSuchFileException = "java.nio.file.NoSuchFileException";
inline constexpr std::string_view kFileAlreadyExistsException = "java.nio.file.FileAlreadyExistsException";
/// What Windows gives for a file that another program has open without
/// sharing what was asked, or one whose deletion is pending: the call may
/// succeed once that program lets go. No other system raises it.
inline constexpr std::string_view kAccessDeniedException = "java.nio.file.AccessDeniedException";

/// The whole content of a file, as bytes.
std::string readFile(const std::filesystem::path& path);
/// As readFile, but none when the path leads to nothing (what exists says).
std::optional<std::string> readFileIfExists(const std::filesystem::path& path);
/// What one look at a path gives when its content is wanted within a bound.
struct BoundedRead {
  enum class Kind { Missing, Directory, TooLarge, Content };
  Kind kind;
  std::string content;  ///< The file's bytes, for Content.
};
/// The content of the file at `path` when it has at most `limit` bytes, with
/// one look at the path: else whether nothing is there (the path or a folder
/// on it missing), a directory, or a larger file. Other problems raise an
/// IoFailure.
BoundedRead readFileWithin(const std::filesystem::path& path, std::uint64_t limit);
/// The whole content of a file that must be well-formed UTF-8 (an IoFailure otherwise).
std::string readUtf8File(const std::filesystem::path& path);
/// Creates the file or truncates it, then writes the content.
void writeFile(const std::filesystem::path& path, std::string_view content);
/// Writes the content to a fresh temporary file in the same directory and
/// renames it over `path`, so readers see the old content or the new, never a
/// mix. The temporary file is removed when anything fails.
void replaceFileAtomically(const std::filesystem::path& path, std::string_view content);
/// As replaceFileAtomically, for a file only this user may read or write (0600).
void replacePrivateFileAtomically(const std::filesystem::path& path, std::string_view content);
/// Renames `from` to `to` in one step, replacing a file already at `to`; a
/// directory moves onto a free name only. While another program has `to` (or,
/// for a directory, a file in it) open without sharing its deletion, Windows
/// refuses with an IoFailure of kAccessDeniedException.
void moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to);
/// Creates the directory and any missing parents; an existing one is fine.
void createDirectories(const std::filesystem::path& path);
/// Whether something exists at the path, links followed (a dangling link does not).
bool exists(const std::filesystem::path& path);
/// Whether a directory exists at the path, links followed.
bool isDirectory(const std::filesystem::path& path);
/// Swaps what two existing paths name in one atomic step, so a reader of
/// either path finds one whole thing or the other. False, with nothing
/// changed, where the file system offers no such swap; throws an IoFailure
/// on any other error.
bool exchangePaths(const std::filesystem::path& a, const std::filesystem::path& b);
/// Deletes the path and, for a directory, everything below it. Links are
/// deleted themselves, never followed; a missing path is no failure.
void deleteRecursively(const std::filesystem::path& path);
/// Deletes everything under `path` and then `path` itself, deepest entries
/// first, links deleted and never followed. An entry that cannot be deleted
/// is skipped and the rest still go; a tree that cannot be walked throws.
void deleteTreeSkippingFailures(const std::filesystem::path& path);

/// What a path names now (links followed) as one text: device, inode, size,
/// and modification and change times in ns; "absent" when it names nothing.
/// Any write to the file, or its replacement, changes the text.
std::string fileIdentity(const std::filesystem::path& path);

/// The modification time in ms since the epoch; 0 when the path leads to nothing.
std::int64_t modifiedMillis(const std::filesystem::path& path);
/// Sets the modification time, in ms since the epoch; raises an IoFailure.
void setModifiedMillis(const std::filesystem::path& path, std::int64_t millis);
/// Creates the file empty when it is absent, keeps its content otherwise, and
/// sets its modification time, in ms since the epoch; raises an IoFailure.
void touchFile(const std::filesystem::path& path, std::int64_t millis);
/// Deletes every entry of the directory whose name begins with `prefix`,
/// reading the directory once; a missing directory, and each entry that will
/// not go, are passed over.
void removeEntriesWithPrefix(const std::filesystem::path& directory, std::string_view prefix);

/// The whole content of a regular file, without following a symbolic link in
/// its last component. A missing file throws a Failure of kNoSuchFileException,
/// any other problem an IoFailure.
std::string readFileNoFollow(const std::string& path);
/// The content of a regular file of at most `limit` bytes, links not followed;
/// none for anything else (missing, a directory, a link, a pipe, larger).
std::optional<std::string> readSmallRegularFile(const std::string& path, std::size_t limit);
/// Creates the directory and its missing parents. The directory itself must end
/// up owned by this user and not writable by group or others: those write bits
/// are removed from a directory of ours, and one owned by another user is
/// refused with an IoFailure.
void createPrivateDirectories(const std::string& path);
/// The process's working directory, read once: nothing in this program
/// changes it. Throws an IoFailure when it cannot be read (it was deleted).
const std::string& workingDirectory();
/// Makes workingDirectory() answer `directory` when it has not been read yet:
/// a module that carries its own copy of this layer takes its host's.
void adoptWorkingDirectory(std::string directory);
/// The path joined to the working directory when relative, not normalised.
std::string absolutePath(const std::string& path);
/// The absolute path with links resolved and no "." or ".." parts.
std::string canonicalPath(const std::string& path);

}  // namespace platform
