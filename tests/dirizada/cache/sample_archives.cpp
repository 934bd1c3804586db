/*
 * Builds archives in memory with libarchive and keeps the sample ones as files in a work
 * directory. A table gives the format, compression and file name for each kind that can be
 * written; asking for another kind throws. One function sets up a writer from its table row, and
 * another feeds it the entries and collects the bytes in a string. The two public functions on top
 * separate kinds that hold several entries from those that hold one compressed file. The sample
 * class chooses the contents, writes each file on first request and later returns the one it
 * finds.
 */
#include "sample_archives.h"

#include <archive.h>
#include <archive_entry.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace dirizada::cache::archive_testing {
namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_write_free)>;

// libarchive may have no error text to give. The null check matters because building a string from
// a null pointer is undefined.
[[noreturn]] void fail(archive* writer, const std::string& what) {
  const char* reason = archive_error_string(writer);
  throw std::runtime_error(what + ": " + (reason != nullptr ? reason : "unknown error"));
}

// Anything but ARCHIVE_OK throws, so a libarchive warning also ends the writing.
void check(archive* writer, int status, const std::string& what) {
  if (status != ARCHIVE_OK) fail(writer, what);
}

// The write callback: libarchive passes back the string's address given at open and expects the
// number of bytes taken. Returning less would tell it that part of the block is still unwritten.
la_ssize_t appendTo(archive*, void* out, const void* data, std::size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

/// How each kind is written: libarchive's format, its compression (none
/// for plain tar, zip and ar), and the sample's file name.
struct Writing {
  ArchiveType::Kind kind;
  int (*format)(archive*);
  int (*filter)(archive*);
  const char* sampleName;
};

constexpr Writing kWritings[] = {
    {ArchiveType::Tar, archive_write_set_format_pax_restricted, nullptr, "jdk.tar"},
    {ArchiveType::Tgz, archive_write_set_format_pax_restricted, archive_write_add_filter_gzip, "jdk.tar.gz"},
    {ArchiveType::Tbz2, archive_write_set_format_pax_restricted, archive_write_add_filter_bzip2, "jdk.tar.bz2"},
    {ArchiveType::Txz, archive_write_set_format_pax_restricted, archive_write_add_filter_xz, "jdk.tar.xz"},
    {ArchiveType::Tzst, archive_write_set_format_pax_restricted, archive_write_add_filter_zstd, "jdk.tar.zst"},
    {ArchiveType::Zip, archive_write_set_format_zip, nullptr, "jdk.zip"},
    {ArchiveType::Ar, archive_write_set_format_ar_svr4, nullptr, "jdk.ar"},
    // One file alone: no archive format around it.
    {ArchiveType::Gzip, archive_write_set_format_raw, archive_write_add_filter_gzip, "release.gz"},
    {ArchiveType::Xz, archive_write_set_format_raw, archive_write_add_filter_xz, "release.xz"},
};

const Writing& writingOf(ArchiveType type) {
  for (const Writing& writing : kWritings) {
    if (writing.kind == type.kind()) return writing;
  }
  throw std::invalid_argument("no way to write " + std::string(type.toString()));
}

// Format, compression and block size must all be set before the archive is opened, so the writer
// is returned unopened and written() opens it. The owning pointer frees it if a check throws.
ArchivePtr writerFor(ArchiveType type) {
  ArchivePtr writer(archive_write_new(), archive_write_free);
  if (!writer) throw std::runtime_error("cannot allocate an archive writer");
  archive* a = writer.get();
  const Writing& writing = writingOf(type);
  check(a, writing.format(a), "format of " + std::string(type.toString()));
  if (writing.filter != nullptr) check(a, writing.filter(a), "compression of " + std::string(type.toString()));
  // No padding after the last byte: the file ends where its format does.
  check(a, archive_write_set_bytes_in_last_block(a, 1), "block size");
  return writer;
}

// A hard link is given the type of a regular file; what makes it a link is the target that
// written() sets on its header.
mode_t fileTypeOf(TarEntry::Kind kind) {
  switch (kind) {
    case TarEntry::Kind::File:
    case TarEntry::Kind::HardLink:
      return AE_IFREG;
    case TarEntry::Kind::Directory:
      return AE_IFDIR;
    case TarEntry::Kind::SymLink:
      return AE_IFLNK;
    default:
      throw std::invalid_argument("libarchive writes no special files here; tarOf does");
  }
}

std::string written(ArchiveType type, const std::vector<TarEntry>& entries) {
  ArchivePtr writer = writerFor(type);
  archive* a = writer.get();
  std::string out;
  check(a, archive_write_open(a, &out, nullptr, appendTo, nullptr), "open");
  for (const TarEntry& entry : entries) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> header(archive_entry_new(), archive_entry_free);
    archive_entry* e = header.get();
    archive_entry_set_pathname(e, entry.name.c_str());
    archive_entry_set_filetype(e, fileTypeOf(entry.kind));
    archive_entry_set_perm(e, entry.mode);
    archive_entry_set_mtime(e, entry.mtime, 0);
    if (entry.kind == TarEntry::Kind::SymLink) archive_entry_set_symlink(e, entry.linkName.c_str());
    if (entry.kind == TarEntry::Kind::HardLink) archive_entry_set_hardlink(e, entry.linkName.c_str());
    // The size goes into the header, ahead of the data, so it has to be known before
    // archive_write_header. Links and directories carry none.
    if (entry.kind == TarEntry::Kind::File) archive_entry_set_size(e, static_cast<la_int64_t>(entry.content.size()));
    check(a, archive_write_header(a, e), "entry " + entry.name);
    // archive_write_data returns the number of bytes it took, or a negative code. A short count is
    // treated as a failure too, so no entry is cut silently.
    if (!entry.content.empty() && archive_write_data(a, entry.content.data(), entry.content.size()) !=
                                      static_cast<la_ssize_t>(entry.content.size())) {
      fail(a, "data of " + entry.name);
    }
  }
  // Closing flushes the compressor and writes the end of the archive, so the string is complete
  // only after this call.
  check(a, archive_write_close(a), "close");
  return out;
}

/// The tree every archive of a tree holds.
std::vector<TarEntry> jdkTree() {
  TarEntry release = TarEntry::file("jdk/release", std::string(kReleaseText));
  release.mtime = kReleaseTime;
  // Directories come before what they hold. The modules file is 100000 equal bytes, much longer
  // than the other files yet small once compressed.
  return {TarEntry::directory("jdk"),
          TarEntry::directory("jdk/bin"),
          TarEntry::file("jdk/bin/java", std::string(kJavaScript), 0755),
          release,
          TarEntry::directory("jdk/lib"),
          TarEntry::file("jdk/lib/modules", std::string(100000, 'm')),
          TarEntry::symlink("jdk/lib/release", "../release")};
}

}  // namespace

std::string archiveOf(ArchiveType type, const std::vector<TarEntry>& entries) {
  if (type.singleFile()) throw std::invalid_argument(std::string(type.toString()) + " holds no tree");
  return written(type, entries);
}

// libarchive takes data only after an entry header, hence the entry named "content"; the raw
// format writes the bytes alone, without that name.
std::string compressedOf(ArchiveType type, std::string_view content) {
  if (!type.singleFile()) throw std::invalid_argument(std::string(type.toString()) + " is no single file");
  return written(type, {TarEntry::file("content", std::string(content))});
}

SampleArchives::SampleArchives(std::filesystem::path workDir) : workDir_(std::move(workDir)) {
  std::filesystem::create_directories(workDir_);
}

std::filesystem::path SampleArchives::archive(ArchiveType type) const {
  std::filesystem::path file = workDir_ / writingOf(type).sampleName;
  // A file already there is returned whatever it holds, so changed sample contents show only in a
  // fresh work directory.
  if (std::filesystem::exists(file)) return file;
  std::string content;
  if (type.singleFile()) {
    content = compressedOf(type, kReleaseText);
  } else if (type.kind() == ArchiveType::Ar) {
    // An ar archive holds plain files without directories, so the two samples stand at the top
    // under bare names.
    TarEntry release = TarEntry::file("release", std::string(kReleaseText));
    release.mtime = kReleaseTime;
    content = archiveOf(type, {release, TarEntry::file("java", std::string(kJavaScript), 0755)});
  } else {
    content = archiveOf(type, jdkTree());
  }
  // Binary mode keeps Windows from changing newline bytes. The temporary stream closes at the end
  // of the statement, so the file is written out before its path is returned.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
  return file;
}

}  // namespace dirizada::cache::archive_testing
