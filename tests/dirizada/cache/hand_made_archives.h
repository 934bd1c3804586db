#pragma once
// Archives written byte by byte, for entries the system's tools will not
// make: names with "..", absolute names, links leading out, devices, FIFOs,
// ar members of mode 0.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dirizada::cache::archive_testing {

struct TarEntry {
  enum class Kind : char {
    File = '0',
    HardLink = '1',
    SymLink = '2',
    CharDevice = '3',
    BlockDevice = '4',
    Directory = '5',
    Fifo = '6',
  };
  Kind kind = Kind::File;
  std::string name;
  std::string content;   // for files
  std::string linkName;  // for links
  std::uint32_t mode = 0644;
  std::int64_t mtime = 1700000000;

  static TarEntry file(std::string name, std::string content, std::uint32_t mode = 0644) {
    return {Kind::File, std::move(name), std::move(content), {}, mode};
  }
  static TarEntry directory(std::string name) { return {Kind::Directory, std::move(name), {}, {}, 0755}; }
  static TarEntry symlink(std::string name, std::string target) {
    return {Kind::SymLink, std::move(name), {}, std::move(target), 0777};
  }
  static TarEntry hardLink(std::string name, std::string target) {
    return {Kind::HardLink, std::move(name), {}, std::move(target)};
  }
  static TarEntry special(Kind kind, std::string name) { return {kind, std::move(name), {}, {}, 0644}; }
};

/// A ustar archive of the entries, in order.
std::string tarOf(const std::vector<TarEntry>& entries);

struct ArMember {
  std::string name;
  std::string content;
  std::uint32_t mode = 0644;
  std::int64_t mtime = 1700000000;
};

/// A common-format ar archive of the members, in order.
std::string arOf(const std::vector<ArMember>& members);

}  // namespace dirizada::cache::archive_testing
