#pragma once
// A libarchive reader set up for exactly one archive kind: only that kind's
// compression filter and container format are enabled, so a file whose
// content does not match its kind fails instead of being read as another.
// Failures are ArchiverException; the reader never lets one of ours unwind
// through libarchive's frames.

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "dirizada/cache/archive_type.h"

struct archive;
struct archive_entry;

namespace platform {
class InputStream;
}

namespace dirizada::cache::detail {

class ArchiveReader {
 public:
  /// Reads the file at `path`; a single compressed kind reads as one raw entry.
  static std::unique_ptr<ArchiveReader> open(ArchiveType type, const std::filesystem::path& path);
  /// Reads `source`, of a single compressed kind, as one raw entry.
  static std::unique_ptr<ArchiveReader> open(ArchiveType type, std::unique_ptr<platform::InputStream> source);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  /// The next entry, or null after the last.
  archive_entry* nextEntry();
  /// Up to `size` bytes of the current entry's data; 0 at its end.
  std::size_t read(char* buffer, std::size_t size);
  /// The next block of the current entry's data with its offset (sparse
  /// files leave gaps); false at its end.
  bool readBlock(const void*& data, std::size_t& size, std::int64_t& offset);

  archive* handle() const { return archive_; }
  /// What the archive is called in messages.
  const std::string& name() const { return name_; }
  /// Throws ArchiverException with `what` and libarchive's reason.
  [[noreturn]] void fail(const std::string& what) const;

 private:
  ArchiveReader(ArchiveType type, std::string name);
  /// Rethrows a failure of our stream callback, else fails with libarchive's reason.
  [[noreturn]] void failAfterLibarchive(const std::string& what);

  archive* archive_;
  std::string name_;
  std::unique_ptr<platform::InputStream> source_;
  std::unique_ptr<char[]> sourceBuffer_;
  std::exception_ptr sourceFailure_;

  friend struct StreamCallbacks;
};

}  // namespace dirizada::cache::detail
