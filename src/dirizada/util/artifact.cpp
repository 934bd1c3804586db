/*
 * Builds, copies, compares, hashes and prints artifact values. The with-methods each copy the
 * whole value and replace one field, so they can be chained and leave the original untouched.
 * Equality and hashing cover the same six fields and descend into the related artifacts, so a
 * field added to one must be considered in the other. The text form masks URLs before they are
 * printed.
 */
#include "dirizada/util/artifact.h"

#include <array>
#include <utility>

#include "dirizada/util/secret_mask.h"
#include "platform/record_text.h"

namespace dirizada::util {

namespace {

struct ChangeMarker {
  std::string_view suffix;
  bool changing;
};

// Tested in this order, each against the very end of the text.
constexpr std::array<ChangeMarker, 3> kChangeMarkers{{
    {"?changing", true},
    {"?changing=true", true},
    {"?changing=false", false},
}};

// Multiplying before adding makes the order count: mixing 1 then 2 into 0 gives 33, while 2 then 1
// gives 63. Overflow wraps, as the type is unsigned.
std::size_t mix(std::size_t hash, std::size_t field) { return hash * 31 + field; }

}  // namespace

Artifact Artifact::apply(std::string url) {
  Artifact artifact;
  artifact.url = std::move(url);
  return artifact;
}

// Removes at most one marker, and only at the very end: "a.jar?changing=false" becomes "a.jar"
// with changing false, while "a.jar?changing&x=1" is kept whole. Without a marker, changing keeps
// its default of false.
Artifact Artifact::fromUrl(std::string_view url) {
  for (const ChangeMarker& marker : kChangeMarkers) {
    if (url.ends_with(marker.suffix)) {
      return apply(std::string(url.substr(0, url.size() - marker.suffix.size()))).withChanging(marker.changing);
    }
  }
  return apply(std::string(url));
}

Artifact Artifact::withUrl(std::string value) const {
  Artifact copy = *this;
  copy.url = std::move(value);
  return copy;
}
Artifact Artifact::withChecksumUrls(std::map<std::string, std::string> value) const {
  Artifact copy = *this;
  copy.checksumUrls = std::move(value);
  return copy;
}
Artifact Artifact::withExtra(std::map<std::string, Artifact> value) const {
  Artifact copy = *this;
  copy.extra = std::move(value);
  return copy;
}
Artifact Artifact::withChanging(bool value) const {
  Artifact copy = *this;
  copy.changing = value;
  return copy;
}
Artifact Artifact::withOptional(bool value) const {
  Artifact copy = *this;
  copy.optional = value;
  return copy;
}
Artifact Artifact::withAuthentication(std::optional<Authentication> value) const {
  Artifact copy = *this;
  copy.authentication = std::move(value);
  return copy;
}

bool Artifact::operator==(const Artifact& other) const {
  return this == &other ||
         (url == other.url && checksumUrls == other.checksumUrls && extra == other.extra &&
          changing == other.changing && optional == other.optional && authentication == other.authentication);
}

std::size_t Artifact::hashCode() const {
  const std::hash<std::string> text;
  std::size_t hash = text(url);
  std::size_t checksums = 0;
  // The map iterates in key order, so equal maps give equal hashes however they were filled.
  for (const auto& [kind, checksumUrl] : checksumUrls) checksums = mix(checksums, text(kind) ^ text(checksumUrl));
  hash = mix(hash, checksums);
  std::size_t extras = 0;
  // Recurses into each related artifact, which ends because artifacts are held by value and cannot
  // contain themselves.
  for (const auto& [key, artifact] : extra) extras = mix(extras, text(key) ^ artifact.hashCode());
  hash = mix(hash, extras);
  hash = mix(hash, changing ? 1231 : 1237);
  hash = mix(hash, optional ? 1231 : 1237);
  return mix(hash, authentication ? authentication->hashCode() : 0);
}

std::string Artifact::toString() const {
  std::map<std::string, std::string> maskedChecksums;
  // Checksum URLs can carry user-info just like the main URL, so each is masked before the map is
  // printed.
  for (const auto& [kind, checksumUrl] : checksumUrls) maskedChecksums.emplace(kind, maskUrlUserInfo(checksumUrl));
  return "Artifact(" + maskUrlUserInfo(url) + ", " + platform::textOf(maskedChecksums) + ", " +
         platform::textOf(extra) + ", " + platform::textOf(changing) + ", " + platform::textOf(optional) + ", " +
         platform::textOf(authentication) + ")";
}

}  // namespace dirizada::util
