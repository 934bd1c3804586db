#pragma once
// The platform path named by a "file:" URI, and the "file:" URI of a path.

#include <string>
#include <string_view>

#include "platform/fs_path.h"

namespace platform {

/// The path of a hierarchical "file:" URI without authority, query or
/// fragment, its "%XX" escapes decoded. A text that is no valid URI, or a URI
/// that names no local path, raises an IllegalArgumentException.
FsPath fsPathFromFileUri(std::string_view uri);

/// The path a "file:" URI's path names, taken as written (nothing decoded),
/// for a URL that is no valid URI: on Windows "/C:/a b" is "C:\a b", as the
/// drive begins the path.
FsPath fsPathOfFileUriPath(std::string_view uriPath);

/// Whether decoding the URI's "%XX" escapes changes the path's shape: a
/// segment between two "/" that decodes to "." or "..", or holds a "/" or a
/// "\" once decoded. Such a URI names another place than its text shows.
bool fileUriHidesPathStructure(std::string_view uri);

/// "file:" and the path, absolute against the working directory (dot
/// segments and links kept), repeated "/" collapsed, with spaces, controls
/// and the characters a URI path may not hold written as %XX of their UTF-8
/// bytes; then "/" when it names an existing directory ("file:/home/ann/").
/// On Windows the path is written with "/" after its drive
/// ("file:/C:/Users/ann/"), a network path as "file:////server/share/x".
std::string fileUriOfPath(std::string_view path);

}  // namespace platform
