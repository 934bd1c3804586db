#pragma once
// Naming the MIME type of a byte stream from its first bytes, for archives
// whose URL does not tell their kind.

#include <string>

namespace platform {
class InputStream;
}

namespace dirizada::cache {

/// The MIME type of what `stream` starts with ("application/gzip",
/// "application/x-tar", …; "application/octet-stream" for anything unknown).
/// Reads at most the first 64 KiB. Throws a Failure when the type database
/// cannot be loaded or the stream cannot be read.
std::string detectMimeType(platform::InputStream& stream);

}  // namespace dirizada::cache
