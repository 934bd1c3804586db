#pragma once
// libarchive's calls that take a file name, for a std::filesystem::path in
// the system's own form: bytes on POSIX, UTF-16 on Windows, where a byte
// name would pass through the ANSI code page and lose what it cannot spell.
// The overload follows path::value_type.

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>

namespace dirizada::cache::detail {

inline int openNativeFile(archive* reader, const char* name, std::size_t blockSize) {
  return archive_read_open_filename(reader, name, blockSize);
}
inline int openNativeFile(archive* reader, const wchar_t* name, std::size_t blockSize) {
  return archive_read_open_filename_w(reader, name, blockSize);
}
inline void setNativePathname(archive_entry* entry, const char* name) { archive_entry_copy_pathname(entry, name); }
inline void setNativePathname(archive_entry* entry, const wchar_t* name) { archive_entry_copy_pathname_w(entry, name); }
inline void setNativeHardlink(archive_entry* entry, const char* name) { archive_entry_copy_hardlink(entry, name); }
inline void setNativeHardlink(archive_entry* entry, const wchar_t* name) { archive_entry_copy_hardlink_w(entry, name); }

}  // namespace dirizada::cache::detail
