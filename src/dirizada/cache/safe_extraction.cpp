#include "dirizada/cache/safe_extraction.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "dirizada/cache/archive_native_path.h"
#include "dirizada/cache/archive_reader.h"
#include "dirizada/cache/archiver_exception.h"
#include "dirizada/cache/unpacked_tree.h"
#include "platform/fs_path.h"

namespace dirizada::cache::detail {
namespace {

// File times are restored; ownership, ACLs, extended attributes and the
// set-user-id, set-group-id and sticky bits never are, and the umask applies.
constexpr int kDiskOptions = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT;
constexpr mode_t kDefaultFileMode = 0666;

std::string inQuotes(std::string_view text) { return std::string("'").append(text).append("'"); }

std::string_view entryKindName(mode_t type) {
  switch (type) {
    case AE_IFCHR:
      return "character device";
    case AE_IFBLK:
      return "block device";
    case AE_IFIFO:
      return "FIFO";
    case AE_IFSOCK:
      return "socket";
    default:
      return "entry of an unknown type";
  }
}

class DiskWriter {
 public:
  explicit DiskWriter(int options) : archive_(archive_write_disk_new()) {
    if (archive_ == nullptr) throw ArchiverException("Cannot allocate an archive writer");
    archive_write_disk_set_options(archive_, options);
  }
  ~DiskWriter() { archive_write_free(archive_); }
  DiskWriter(const DiskWriter&) = delete;
  DiskWriter& operator=(const DiskWriter&) = delete;

  /// Creates the entry's file, directory or link and writes its data.
  void write(archive_entry* entry, ArchiveReader& reader, const std::string& shownName) {
    if (archive_write_header(archive_, entry) < ARCHIVE_WARN) fail(reader, "Cannot create " + inQuotes(shownName));
    const void* data = nullptr;
    std::size_t size = 0;
    std::int64_t offset = 0;
    while (reader.readBlock(data, size, offset)) {
      if (archive_write_data_block(archive_, data, size, offset) < ARCHIVE_WARN) {
        fail(reader, "Cannot write " + inQuotes(shownName));
      }
    }
    if (archive_write_finish_entry(archive_) < ARCHIVE_WARN) fail(reader, "Cannot write " + inQuotes(shownName));
  }

  /// Applies the modes and times of directories, which wait for their content.
  void close(ArchiveReader& reader) {
    if (archive_write_close(archive_) < ARCHIVE_WARN) fail(reader, "Cannot finish");
  }

 private:
  [[noreturn]] void fail(ArchiveReader& reader, const std::string& what) const {
    const char* reason = archive_error_string(archive_);
    throw ArchiverException(what + " unpacking " + reader.name() + ": " +
                            (reason != nullptr ? reason : "unknown error"));
  }

  archive* archive_;
};

[[noreturn]] void refuse(const ArchiveReader& reader, const std::string& why) {
  throw ArchiverException("Refusing to unpack " + reader.name() + ": " + why);
}

/// The entry's name as the archive stores it; zip archives may hold names
/// the C library's locale cannot show, which libarchive then only gives as UTF-8.
std::string entryName(archive_entry* entry) {
  if (const char* name = archive_entry_pathname(entry)) return name;
  if (const char* name = archive_entry_pathname_utf8(entry)) return name;
  return {};
}

/// The names of a path from an archive as this system reads it (on Windows
/// a "\" separates names as well), "." and empty names dropped, ".." kept;
/// none when the text has a root: "/x", and on Windows "C:\x", "C:x", "\x"
/// and "\\server\share" too, each of which leads away from the destination;
/// none either for a text with a NUL character, which names no file.
std::optional<std::vector<std::string>> relativeNames(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const platform::FsPath path = platform::FsPath::parse(text);
  if (path.root()) return std::nullopt;
  std::vector<std::string> names;
  for (std::string& name : path.names()) {
    if (!name.empty() && name != ".") names.push_back(std::move(name));
  }
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string path;
  for (const std::string& name : names) {
    if (!path.empty()) path += '/';
    path += name;
  }
  return path;
}

/// A link's target as names joined by "/" ("." for its own directory), when,
/// taken from the link's own directory, it stays inside the root by its text
/// alone. The full check, which follows other links, runs once every entry is
/// on disk.
std::optional<std::string> targetInside(const std::string& link, std::string_view target) {
  const std::optional<std::vector<std::string>> names = relativeNames(target);
  if (target.empty() || !names) return std::nullopt;
  std::size_t depth = namesOf(link).size() - 1;
  for (const std::string& name : *names) {
    if (name == "..") {
      if (depth == 0) return std::nullopt;
      --depth;
    } else {
      ++depth;
    }
  }
  return names->empty() ? "." : joined(*names);
}

}  // namespace

std::optional<std::string> entryPathInside(std::string_view name) {
  const std::optional<std::vector<std::string>> names = relativeNames(name);
  if (!names || std::find(names->begin(), names->end(), "..") != names->end()) return std::nullopt;
  return joined(*names);
}

void extractEntries(ArchiveReader& reader, const std::filesystem::path& destination, bool plainMembers) {
  DiskWriter writer(kDiskOptions);
  UnpackedTree tree;
  std::vector<std::string> links;
  while (archive_entry* entry = reader.nextEntry()) {
    std::string name = entryName(entry);
    std::optional<std::string> path = entryPathInside(name);
    if (name.empty() || !path) refuse(reader, "entry " + inQuotes(name) + " lies outside the destination");
    if (path->empty()) continue;  // the archive's root directory: the destination itself
    if (std::optional<std::string> blocking = tree.blockingParentOf(*path)) {
      refuse(reader, "entry " + inQuotes(name) + " lies below " + inQuotes(*blocking) + ", which is no directory");
    }

    if (plainMembers) archive_entry_set_filetype(entry, AE_IFREG);
    mode_t type = archive_entry_filetype(entry);
    UnpackedTree::Kind kind = UnpackedTree::Kind::File;
    std::string linkTarget;
    if (const char* linked = archive_entry_hardlink(entry)) {
      // Only what stands at the name now counts: a file it once was may have
      // been replaced by a link since, and a hard link to that link would be
      // a second copy of it, never checked.
      std::optional<std::string> target = entryPathInside(linked);
      if (!target || tree.kindOf(*target) != UnpackedTree::Kind::File) {
        refuse(reader, "hard link " + inQuotes(name) + " names " + inQuotes(linked) + ", no file unpacked before it");
      }
      setNativeHardlink(entry, (destination / *target).c_str());
    } else if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      std::optional<std::string> inside = target != nullptr ? targetInside(*path, target) : std::nullopt;
      if (!inside) refuse(reader, "link " + inQuotes(name) + " points outside the destination");
      kind = UnpackedTree::Kind::Link;
      linkTarget = *inside;
      links.push_back(*path);
    } else if (type == AE_IFDIR) {
      kind = UnpackedTree::Kind::Directory;
    } else if (type != AE_IFREG) {
      refuse(reader, "entry " + inQuotes(name) + " is a " + std::string(entryKindName(type)));
    }

    std::optional<UnpackedTree::Kind> replaced = tree.kindOf(*path);
    if (replaced && (*replaced != UnpackedTree::Kind::Directory || kind != UnpackedTree::Kind::Directory)) {
      // Removed here rather than left to libarchive, which keeps a link to a
      // directory in place of a directory entry: the tree must show the disk.
      std::error_code error;
      std::filesystem::remove(destination / *path, error);
      if (error) refuse(reader, "entry " + inQuotes(name) + " replaces what cannot be removed: " + error.message());
    }
    mode_t mode = archive_entry_perm(entry) & 0777;
    if (mode == 0 && plainMembers) mode = kDefaultFileMode;
    archive_entry_set_perm(entry, mode);
    setNativePathname(entry, (destination / *path).c_str());
    writer.write(entry, reader, *path);
    tree.add(*path, kind, linkTarget);
  }
  writer.close(reader);
  // A link can pass through links made after it, so only the finished tree tells where each one leads.
  for (const std::string& link : links) {
    if (!tree.linkResolvesInside(link)) {
      refuse(reader, "link " + inQuotes(link) + " leads outside the destination through other links");
    }
  }
}

void extractSingleEntry(ArchiveReader& reader, const std::filesystem::path& file) {
  archive_entry* entry = reader.nextEntry();
  if (entry == nullptr) reader.fail("Nothing to decompress in");
  DiskWriter writer(ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  archive_entry* out = archive_entry_new();
  if (out == nullptr) throw ArchiverException("Cannot allocate an archive entry");
  std::unique_ptr<archive_entry, void (*)(archive_entry*)> owned(out, archive_entry_free);
  archive_entry_set_filetype(out, AE_IFREG);
  archive_entry_set_perm(out, kDefaultFileMode);
  setNativePathname(out, file.c_str());
  writer.write(out, reader, file.filename().string());
  writer.close(reader);
}

}  // namespace dirizada::cache::detail
