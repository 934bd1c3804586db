#pragma once
// Writing the entries an ArchiveReader yields onto the disk, under the rules
// of un_archiver.h: nothing lands or points outside the destination.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dirizada::cache::detail {

class ArchiveReader;

/// The entry name as a relative path of plain names joined by "/", "." and
/// empty parts dropped; none when it has a root or a ".." part. On Windows a
/// "\" separates names too, and a drive ("C:") or "\" in front is a root. The
/// archive's root itself gives the empty text.
std::optional<std::string> entryPathInside(std::string_view name);

/// Unpacks every entry of `reader` below `destination`, an existing empty
/// directory given by a path without symbolic links. With `plainMembers`
/// (ar archives), every entry is a plain file and one of mode 0 gets the
/// default file mode, since ar records 0 when it carries none. Throws
/// ArchiverException.
void extractEntries(ArchiveReader& reader, const std::filesystem::path& destination, bool plainMembers);

/// Writes the data of the reader's one raw entry to the new file `file`.
void extractSingleEntry(ArchiveReader& reader, const std::filesystem::path& file);

}  // namespace dirizada::cache::detail
