#include "hand_made_archives.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace dirizada::cache::archive_testing {
namespace {

void putField(std::string& block, std::size_t offset, std::size_t width, const std::string& text) {
  if (text.size() > width) throw std::invalid_argument("tar field too long: " + text);
  std::memcpy(block.data() + offset, text.data(), text.size());
}

void putOctal(std::string& block, std::size_t offset, std::size_t width, std::uint64_t value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
  putField(block, offset, width, digits);
}

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

std::string tarOf(const std::vector<TarEntry>& entries) {
  std::string archive;
  for (const TarEntry& entry : entries) {
    std::string header(512, '\0');
    putField(header, 0, 100, entry.name);
    putOctal(header, 100, 8, entry.mode);
    putOctal(header, 108, 8, 0);
    putOctal(header, 116, 8, 0);
    std::size_t size = entry.kind == TarEntry::Kind::File ? entry.content.size() : 0;
    putOctal(header, 124, 12, size);
    putOctal(header, 136, 12, static_cast<std::uint64_t>(entry.mtime));
    header[156] = static_cast<char>(entry.kind);
    putField(header, 157, 100, entry.linkName);
    putField(header, 257, 6, std::string("ustar\0", 6));
    putField(header, 263, 2, "00");
    putOctal(header, 329, 8, 1);
    putOctal(header, 337, 8, 3);
    // The checksum counts its own field as eight blanks.
    std::memset(header.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char byte : header) sum += byte;
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%06o", sum);
    std::memcpy(header.data() + 148, checksum, 7);
    archive += header;
    if (size > 0) {
      archive += entry.content;
      archive.append((512 - size % 512) % 512, '\0');
    }
  }
  archive.append(1024, '\0');
  return archive;
}

std::string arOf(const std::vector<ArMember>& members) {
  std::string archive = "!<arch>\n";
  for (const ArMember& member : members) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", member.mode);
    archive += padded(member.name + "/", 16);
    archive += padded(std::to_string(member.mtime), 12);
    archive += padded("0", 6);
    archive += padded("0", 6);
    archive += padded(mode, 8);
    archive += padded(std::to_string(member.content.size()), 10);
    archive += "`\n";
    archive += member.content;
    if (member.content.size() % 2 != 0) archive += '\n';
  }
  return archive;
}

}  // namespace dirizada::cache::archive_testing
