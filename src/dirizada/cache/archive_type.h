#pragma once
// The archive kinds the archive cache can unpack, and how a kind is found
// from a descriptor's type name, from a URL's suffix or from a MIME type.
// Each kind is a single value without fields, compared by identity.

#include <cstdint>
#include <optional>
#include <string_view>

namespace dirizada::cache {

class ArchiveType {
 public:
  enum Kind : std::uint8_t { Tar, Tgz, Tbz2, Txz, Tzst, Zip, Ar, Gzip, Xz };

  constexpr ArchiveType(Kind kind) : kind_(kind) {}
  constexpr Kind kind() const { return kind_; }
  constexpr bool operator==(const ArchiveType&) const = default;

  /// The printed name: "Tar", "Tgz", "Tbz2", "Txz", "Tzst", "Zip", "Ar", "Gzip", "Xz".
  std::string_view toString() const;
  /// The Java string hash of the printed name.
  std::int32_t hashCode() const;
  /// A single compressed file (Gzip, Xz) rather than an archive of entries.
  bool singleFile() const;
  /// For a single compressed file: the kind it is when its content is a tar
  /// archive (Tgz for Gzip, Txz for Xz). None for every other kind.
  std::optional<ArchiveType> tar() const;

  /// The kind of a descriptor's type name ("tar", "tgz", "tbz2", "txz",
  /// "tzst", "zip", "ar", "gz", "xz"), exact and case-sensitive.
  static std::optional<ArchiveType> parse(std::string_view name);
  /// The kind of a MIME type; only plain tar, gzip and xz have one.
  static std::optional<ArchiveType> fromMimeType(std::string_view mimeType);
  /// The kind the end of a URL names, case-sensitively; the tar forms are
  /// tried before ".gz" and ".xz", and a query after the name hides it.
  static std::optional<ArchiveType> fromUrlSuffix(std::string_view url);

 private:
  Kind kind_;
};

}  // namespace dirizada::cache
