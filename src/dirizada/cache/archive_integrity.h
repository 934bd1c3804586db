#pragma once
// Whether a downloaded archive reads through to its end: a gzip stream with
// its trailer, every entry of a zip archive. A download cut short or damaged
// shows here, before the archive is unpacked and used.

#include <filesystem>
#include <optional>

#include "dirizada/cache/archive_type.h"

namespace dirizada::cache {

/// Whether the archive's kind is checked this way (Zip, Tgz, Gzip).
bool integrityCheckable(ArchiveType type);
/// True when the whole archive decompresses, false when its data is
/// corrupt or cut short. Throws an input/output Failure when the file cannot be read.
bool readsToTheEnd(ArchiveType type, const std::filesystem::path& file);

}  // namespace dirizada::cache
