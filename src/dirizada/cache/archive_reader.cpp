/*
 * Drives libarchive to walk the entries of one archive, taken either from a file or from an
 * InputStream. An `open` call enables the formats for the kind and opens the input; after that,
 * callers alternate `nextEntry` with `read` or `readBlock` for the current entry's data. Stream
 * failures take a detour: the callback parks the exception in `sourceFailure_`, libarchive returns
 * an error status, and `failAfterLibarchive` raises the parked exception as the cause.
 */
#include "dirizada/cache/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <utility>

#include "dirizada/cache/archive_native_path.h"
#include "dirizada/cache/archiver_exception.h"
#include "platform/byte_stream.h"

namespace dirizada::cache::detail {
namespace {

// Serves both as the block size for files and as the size of `sourceBuffer_`, so the stream
// callback may ask for this many bytes.
constexpr std::size_t kBlockSize = 64 * 1024;

// Tgz and Gzip share the gzip filter and differ in the format: tar splits the decompressed bytes
// into entries, while raw hands them over as one entry. Txz and Xz differ the same way.
void enableKind(archive* reader, ArchiveType type) {
  switch (type.kind()) {
    case ArchiveType::Tar:
      archive_read_support_format_tar(reader);
      break;
    case ArchiveType::Tgz:
      archive_read_support_filter_gzip(reader);
      archive_read_support_format_tar(reader);
      break;
    case ArchiveType::Tbz2:
      archive_read_support_filter_bzip2(reader);
      archive_read_support_format_tar(reader);
      break;
    case ArchiveType::Txz:
      archive_read_support_filter_xz(reader);
      archive_read_support_format_tar(reader);
      break;
    case ArchiveType::Tzst:
      archive_read_support_filter_zstd(reader);
      archive_read_support_format_tar(reader);
      break;
    case ArchiveType::Zip:
      archive_read_support_format_zip(reader);
      break;
    case ArchiveType::Ar:
      archive_read_support_format_ar(reader);
      break;
    case ArchiveType::Gzip:
      archive_read_support_filter_gzip(reader);
      archive_read_support_format_raw(reader);
      break;
    case ArchiveType::Xz:
      archive_read_support_filter_xz(reader);
      archive_read_support_format_raw(reader);
      break;
  }
}

}  // namespace

// libarchive is C code, so an exception must not unwind through it. The callback stores the
// exception and returns ARCHIVE_FATAL instead.
struct StreamCallbacks {
  static la_ssize_t read(archive*, void* data, const void** buffer) {
    auto* reader = static_cast<ArchiveReader*>(data);
    try {
      std::ptrdiff_t count = reader->source_->read(reader->sourceBuffer_.get(), kBlockSize);
      *buffer = reader->sourceBuffer_.get();
      // libarchive takes a count of 0 as the end of the input, so a negative count from the stream
      // is turned into 0 rather than passed on as an error code.
      return count < 0 ? 0 : count;
    } catch (...) {
      reader->sourceFailure_ = std::current_exception();
      return ARCHIVE_FATAL;
    }
  }
};

ArchiveReader::ArchiveReader(ArchiveType type, std::string name)
    : archive_(archive_read_new()), name_(std::move(name)) {
  if (archive_ == nullptr) throw ArchiverException("Cannot allocate an archive reader for " + name_);
  enableKind(archive_, type);
}

ArchiveReader::~ArchiveReader() { archive_read_free(archive_); }

std::unique_ptr<ArchiveReader> ArchiveReader::open(ArchiveType type, const std::filesystem::path& path) {
  // The unique_ptr owns the reader before the file is opened, so the libarchive handle is freed
  // when `fail` throws.
  std::unique_ptr<ArchiveReader> reader(new ArchiveReader(type, path.string()));
  if (openNativeFile(reader->archive_, path.c_str(), kBlockSize) != ARCHIVE_OK) {
    reader->fail("Cannot open");
  }
  return reader;
}

std::unique_ptr<ArchiveReader> ArchiveReader::open(ArchiveType type, std::unique_ptr<platform::InputStream> source) {
  std::unique_ptr<ArchiveReader> reader(new ArchiveReader(type, "a " + std::string(type.toString()) + " stream"));
  // The source and its buffer must be set before archive_read_open, which can already call the
  // read callback to recognise the format. The callback receives the raw reader pointer, so the
  // object has to stay at this address while the archive is open.
  reader->source_ = std::move(source);
  reader->sourceBuffer_ = std::make_unique<char[]>(kBlockSize);
  if (archive_read_open(reader->archive_, reader.get(), nullptr, &StreamCallbacks::read, nullptr) != ARCHIVE_OK) {
    reader->failAfterLibarchive("Cannot open");
  }
  return reader;
}

// The entry belongs to libarchive and is reused by the next call, so callers must take what they
// need from it before moving on.
archive_entry* ArchiveReader::nextEntry() {
  archive_entry* entry = nullptr;
  int status = archive_read_next_header(archive_, &entry);
  if (status == ARCHIVE_EOF) return nullptr;
  // A warning (a name that does not convert to the locale, say) still gives a usable entry.
  if (status < ARCHIVE_WARN) failAfterLibarchive("Cannot read an entry of");
  return entry;
}

std::size_t ArchiveReader::read(char* buffer, std::size_t size) {
  la_ssize_t count = archive_read_data(archive_, buffer, size);
  // Must come before the cast: a negative status converted to size_t would look like a huge byte
  // count.
  if (count < 0) failAfterLibarchive("Cannot read");
  return static_cast<std::size_t>(count);
}

// `data` points into memory owned by libarchive and is valid only until the next read from this
// archive. `offset` is written only when a block is returned.
bool ArchiveReader::readBlock(const void*& data, std::size_t& size, std::int64_t& offset) {
  la_int64_t blockOffset = 0;
  int status = archive_read_data_block(archive_, &data, &size, &blockOffset);
  if (status == ARCHIVE_EOF) return false;
  // Error statuses are negative, with the graver ones lower, so this catches ARCHIVE_FAILED and
  // ARCHIVE_FATAL and lets a warning through.
  if (status < ARCHIVE_WARN) failAfterLibarchive("Cannot read");
  offset = blockOffset;
  return true;
}

void ArchiveReader::fail(const std::string& what) const {
  const char* reason = archive_error_string(archive_);
  throw ArchiverException(what + " " + name_ + ": " + (reason != nullptr ? reason : "unknown error"));
}

void ArchiveReader::failAfterLibarchive(const std::string& what) {
  if (sourceFailure_) {
    // Taking the exception out clears the field, so a later failure is not blamed on the same
    // cause.
    std::exception_ptr cause = std::exchange(sourceFailure_, nullptr);
    throw ArchiverException(what + " " + name_ + ": " + platform::describe(cause), cause);
  }
  fail(what);
}

}  // namespace dirizada::cache::detail
