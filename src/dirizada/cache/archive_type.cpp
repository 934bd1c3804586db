/*
 * Looks up archive kinds in one constant table, where each row holds a kind's names, URL suffixes
 * and MIME types. The static finders pass a test to `firstKind`, which scans the rows in order and
 * turns the index of the first match into a kind; `infoOf` goes the other way, from kind to row.
 * Both directions need the rows to stay in the order of the Kind enum.
 */
#include "dirizada/cache/archive_type.h"

#include <array>

#include "platform/text.h"

namespace dirizada::cache {
namespace {

// Unused trailing slots of the lists are empty texts.
struct KindInfo {
  // The two names can differ in more than case: Gzip prints as "Gzip" but is parsed from "gz".
  std::string_view printedName;
  std::string_view parseName;
  std::array<std::string_view, 3> suffixes;
  std::array<std::string_view, 3> mimeTypes;
};

template <class Texts>
bool anyOf(const Texts& texts, auto matches) {
  for (std::string_view text : texts) {
    // Skipping empty slots is essential for suffixes: every URL ends with an empty text, so Tar's
    // unused slots would otherwise claim them all.
    if (!text.empty() && matches(text)) return true;
  }
  return false;
}

// In the order of ArchiveType::Kind, which is also the order suffixes are tried in.
constexpr std::array<KindInfo, 9> kKinds{{
    {"Tar", "tar", {".tar"}, {"application/x-tar", "application/tar", "application/x-gtar"}},
    {"Tgz", "tgz", {".tar.gz", ".tgz", ".apk"}, {}},
    {"Tbz2", "tbz2", {".tar.bz2", ".tbz2"}, {}},
    {"Txz", "txz", {".tar.xz", ".txz"}, {}},
    {"Tzst", "tzst", {".tar.zst", ".tzst"}, {}},
    {"Zip", "zip", {".zip", ".jar"}, {}},
    {"Ar", "ar", {".ar", ".deb"}, {}},
    {"Gzip", "gz", {".gz"}, {"application/gzip", "application/x-gzip"}},
    {"Xz", "xz", {".xz"}, {"application/x-xz", "application/xz"}},
}};

const KindInfo& infoOf(ArchiveType type) { return kKinds[type.kind()]; }

// The first match wins, so "x.tar.gz" is found as Tgz before the Gzip row, whose ".gz" fits too,
// is reached.
template <class Matches>
std::optional<ArchiveType> firstKind(Matches matches) {
  for (std::size_t index = 0; index < kKinds.size(); ++index) {
    if (matches(kKinds[index])) return ArchiveType(static_cast<ArchiveType::Kind>(index));
  }
  return std::nullopt;
}

}  // namespace

std::string_view ArchiveType::toString() const { return infoOf(*this).printedName; }

std::int32_t ArchiveType::hashCode() const { return platform::javaHashCode(toString()); }

bool ArchiveType::singleFile() const { return kind_ == Gzip || kind_ == Xz; }

std::optional<ArchiveType> ArchiveType::tar() const {
  if (kind_ == Gzip) return ArchiveType(Tgz);
  if (kind_ == Xz) return ArchiveType(Txz);
  return std::nullopt;
}

std::optional<ArchiveType> ArchiveType::parse(std::string_view name) {
  return firstKind([&](const KindInfo& info) { return info.parseName == name; });
}

// The comparison is exact, so a MIME type followed by parameters, as in "application/gzip; q=1",
// gives none.
std::optional<ArchiveType> ArchiveType::fromMimeType(std::string_view mimeType) {
  return firstKind([&](const KindInfo& info) {
    return anyOf(info.mimeTypes, [&](std::string_view candidate) { return candidate == mimeType; });
  });
}

std::optional<ArchiveType> ArchiveType::fromUrlSuffix(std::string_view url) {
  return firstKind([&](const KindInfo& info) {
    return anyOf(info.suffixes, [&](std::string_view suffix) { return url.ends_with(suffix); });
  });
}

}  // namespace dirizada::cache
