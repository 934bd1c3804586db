/*
 * Collects the entry names of a zip once, then serves each read by opening the archive again and
 * scanning from its first entry. No reader stays open between calls, so the file must remain at
 * its path, and late entries cost more to reach.
 */
#include "dirizada/cache/zip_file.h"

#include <archive_entry.h>

#include "dirizada/cache/archive_reader.h"
#include "dirizada/cache/archiver_exception.h"

namespace dirizada::cache {
namespace {

std::string utf8Name(archive_entry* entry) {
  if (const char* name = archive_entry_pathname_utf8(entry)) return name;
  if (const char* name = archive_entry_pathname(entry)) return name;
  return {};
}

}  // namespace

ZipFile::ZipFile(std::filesystem::path path) : path_(std::move(path)) {
  std::unique_ptr<detail::ArchiveReader> reader = detail::ArchiveReader::open(ArchiveType::Zip, path_);
  while (archive_entry* entry = reader->nextEntry()) names_.insert(utf8Name(entry));
}

std::string ZipFile::read(std::string_view name) const {
  std::unique_ptr<detail::ArchiveReader> reader = detail::ArchiveReader::open(ArchiveType::Zip, path_);
  while (archive_entry* entry = reader->nextEntry()) {
    // Names are converted as in the constructor, so both agree; among duplicates the first entry
    // wins.
    if (utf8Name(entry) != name) continue;
    std::string content;
    char buffer[16384];
    while (std::size_t count = reader->read(buffer, sizeof buffer)) content.append(buffer, count);
    return content;
  }
  throw ArchiverException("No entry " + std::string(name) + " in " + path_.string());
}

}  // namespace dirizada::cache
