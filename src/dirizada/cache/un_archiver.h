#pragma once
// Unpacking an archive file of a known kind into a directory, and
// decompressing a single compressed file as a stream.
//
// Archives come from the network and are run once unpacked, so unpacking
// never writes outside the destination: entries named absolutely or with a
// ".." part, links whose target leaves the destination, hard links to
// anything but an earlier file of the same archive, devices, FIFOs and
// sockets all make the unpacking fail, nothing is written through a symbolic
// link, and file modes keep only their permission bits (no set-user-id).

#include <filesystem>
#include <memory>
#include <string>

#include "dirizada/cache/archive_type.h"
#include "dirizada/cache/archiver_exception.h"
#include "platform/byte_stream.h"

namespace dirizada::cache {

class UnArchiver {
 public:
  virtual ~UnArchiver() = default;
  /// Unpacks `archive` into `destination`, which is created with its parents
  /// and should be empty. A single compressed file becomes one file named
  /// after the archive without its ".gz" or ".xz". Throws ArchiverException;
  /// what was written before the failure stays.
  virtual void extract(ArchiveType type, const std::filesystem::path& archive,
                       const std::filesystem::path& destination) const = 0;

  /// Opens decompressing streams over single compressed files.
  class OpenStream {
   public:
    virtual ~OpenStream() = default;
    /// The decompressed bytes of `compressed`, of the single-file kind `type`.
    /// Reads throw ArchiverException on corrupt data.
    virtual std::unique_ptr<platform::InputStream> inputStream(
        ArchiveType type, std::unique_ptr<platform::InputStream> compressed) const = 0;
  };

  class DefaultUnArchiver;
};

/// Unpacks with libarchive; holds no state and may be shared between threads.
class UnArchiver::DefaultUnArchiver final : public UnArchiver, public UnArchiver::OpenStream {
 public:
  void extract(ArchiveType type, const std::filesystem::path& archive,
               const std::filesystem::path& destination) const override;
  std::unique_ptr<platform::InputStream> inputStream(ArchiveType type,
                                                     std::unique_ptr<platform::InputStream> compressed) const override;
  std::string toString() const { return "DefaultUnArchiver"; }
};

}  // namespace dirizada::cache
