#pragma once
// Decoding of a gzip-encoded body as it is read. Resolver-side only (zlib).

#include <memory>

#include "platform/byte_stream.h"

namespace platform {

/// Reads the decoded bytes of a gzip stream (members one after another). A
/// stream that is corrupt or ends inside a member raises an IoFailure.
std::unique_ptr<InputStream> gzipDecoding(InputStream& encoded);

}  // namespace platform
