#pragma once
// How the running system writes paths: its separator, its roots and the path
// of a file URI. FsPath is the same value everywhere but for these. For the
// platform layer's own files only.

#include <string>
#include <string_view>

namespace platform::path_syntax {

/// The separator the system writes ("/", or "\" on Windows).
char separator();
/// The text with every separator the system accepts written as its own,
/// runs of them collapsed (a leading "\\" of a Windows network path kept)
/// and a trailing one dropped unless it belongs to the root.
std::string parse(std::string_view text);
/// The length of the root at the start of a parsed text; 0 without one.
/// POSIX: "/". Windows: "C:\", "C:" (drive-relative), "\" (root-relative)
/// and "\\server\share\".
std::size_t rootLength(std::string_view parsed);
/// Whether a path with this root is absolute: on Windows "C:" and "\" are not.
bool isAbsoluteRoot(std::string_view root);
/// The path of the "file:" URI of an absolute path, unescaped, to follow
/// "file://": "/a/b" on POSIX, "/C:/a" or "server/share/a" on Windows.
std::string uriPath(std::string_view absolute);
/// The path text a "file:" URI's decoded path names: itself on POSIX; on
/// Windows "/C:/a" is "C:/a", as the drive begins the path.
std::string pathOfUriPath(std::string_view uriPath);

}  // namespace platform::path_syntax
