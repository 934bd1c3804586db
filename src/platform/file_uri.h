#pragma once
// The platform path named by a "file:" URI.

#include <string_view>

#include "platform/fs_path.h"

namespace platform {

/// The path of a hierarchical "file:" URI without authority, query or
/// fragment, its "%XX" escapes decoded. A text that is no valid URI, or a URI
/// that names no local path, raises an IllegalArgumentException.
FsPath fsPathFromFileUri(std::string_view uri);

}  // namespace platform
