#include "dirizada/cache/archive_integrity.h"

#include <memory>

#include "dirizada/cache/archive_reader.h"
#include "dirizada/cache/archiver_exception.h"
#include "platform/failure.h"

namespace dirizada::cache {
namespace {

constexpr std::size_t kDiscardBufferSize = 65536;

void readAll(detail::ArchiveReader& reader) {
  auto buffer = std::make_unique<char[]>(kDiscardBufferSize);
  while (reader.nextEntry() != nullptr) {
    while (reader.read(buffer.get(), kDiscardBufferSize) > 0) {
    }
  }
}

}  // namespace

bool integrityCheckable(ArchiveType type) {
  return type.kind() == ArchiveType::Zip || type.kind() == ArchiveType::Tgz || type.kind() == ArchiveType::Gzip;
}

bool readsToTheEnd(ArchiveType type, const std::filesystem::path& file) {
  if (!std::filesystem::is_regular_file(file)) throw platform::ioFailure(file.string() + ": no such file");
  try {
    // A tar reader stops at the archive's end marker; the gzip stream as a
    // whole, trailer included, only reads as one raw entry.
    ArchiveType readAs = type.kind() == ArchiveType::Zip ? type : ArchiveType(ArchiveType::Gzip);
    std::unique_ptr<detail::ArchiveReader> reader = detail::ArchiveReader::open(readAs, file);
    readAll(*reader);
    return true;
  } catch (const ArchiverException&) {
    return false;
  }
}

}  // namespace dirizada::cache
