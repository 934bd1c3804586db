/*
 * Unpacks an archive to disk, or decompresses a single compressed file as a stream, both through
 * an ArchiveReader. Extraction settles the real destination path first, then opens the archive and
 * lets its type choose between writing one file and unpacking a tree of entries. The stream takes
 * single-file types only and moves the reader onto its entry at the first read.
 */
#include "dirizada/cache/un_archiver.h"

#include "dirizada/cache/archive_reader.h"
#include "dirizada/cache/safe_extraction.h"
#include "platform/fs.h"

namespace dirizada::cache {
namespace {

/// The decompressed file's name: the archive's without one ".gz" or ".xz".
std::string singleFileName(ArchiveType type, const std::filesystem::path& archive) {
  std::string name = archive.filename().string();
  // Every type but Gzip is taken to end in ".xz", so callers check singleFile() first. A Gzip
  // "data.json.gz" gives "data.json"; a name without the suffix stays whole.
  std::string_view suffix = type.kind() == ArchiveType::Gzip ? ".gz" : ".xz";
  if (name.ends_with(suffix)) name.resize(name.size() - suffix.size());
  return name;
}

class DecompressingStream : public platform::InputStream {
 public:
  explicit DecompressingStream(std::unique_ptr<detail::ArchiveReader> reader) : reader_(std::move(reader)) {}
  std::size_t available() override { return 0; }
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    if (!started_) {
      started_ = true;
      if (reader_->nextEntry() == nullptr) return -1;
    }
    std::size_t count = reader_->read(buffer, size);
    return count == 0 ? -1 : static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::unique_ptr<detail::ArchiveReader> reader_;
  bool started_ = false;
};

void requireSingleFile(ArchiveType type) {
  if (!type.singleFile()) {
    throw platform::Failure(platform::kIllegalArgumentException,
                            std::string(type.toString()) + " is no single compressed file");
  }
}

}  // namespace

void UnArchiver::DefaultUnArchiver::extract(ArchiveType type, const std::filesystem::path& archive,
                                            const std::filesystem::path& destination) const {
  // Created first, so that the canonical path is taken of a directory that exists.
  platform::createDirectories(destination);
  // The safety checks compare paths below the destination; a link among its
  // own parents would make libarchive refuse every entry.
  std::filesystem::path root(platform::canonicalPath(destination.string()));
  std::unique_ptr<detail::ArchiveReader> reader = detail::ArchiveReader::open(type, archive);
  if (type.singleFile()) {
    detail::extractSingleEntry(*reader, root / singleFileName(type, archive));
  } else {
    detail::extractEntries(*reader, root, type.kind() == ArchiveType::Ar);
  }
}

std::unique_ptr<platform::InputStream> UnArchiver::DefaultUnArchiver::inputStream(
    ArchiveType type, std::unique_ptr<platform::InputStream> compressed) const {
  // Checked before `compressed` is handed on: for a wrong type no reader is opened and the stream
  // is destroyed with the parameter.
  requireSingleFile(type);
  return std::make_unique<DecompressingStream>(detail::ArchiveReader::open(type, std::move(compressed)));
}

}  // namespace dirizada::cache
