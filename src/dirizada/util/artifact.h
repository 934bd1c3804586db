#pragma once
// Artifact: one downloadable file, with where its checksums are, related
// files (such as its signature), whether it may change at the same URL or be
// missing, and the credentials to fetch it with. An immutable value.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dirizada/util/authentication.h"

namespace dirizada::util {

struct Artifact {
  std::string url;
  /// Checksum kind ("MD5", "SHA-1", "SHA-256") to the URL of its checksum file.
  std::map<std::string, std::string> checksumUrls;
  /// Related artifacts by key ("sig" for the signature).
  std::map<std::string, Artifact> extra;
  bool changing = false;
  bool optional = false;
  std::optional<Authentication> authentication;

  /// The artifact of a URL with every other field at its default.
  static Artifact apply(std::string url);
  /// A user-given URL that may end in "?changing", "?changing=true" or
  /// "?changing=false"; the marker is removed and sets `changing`.
  static Artifact fromUrl(std::string_view url);

  Artifact withUrl(std::string value) const;
  Artifact withChecksumUrls(std::map<std::string, std::string> value) const;
  Artifact withExtra(std::map<std::string, Artifact> value) const;
  Artifact withChanging(bool value) const;
  Artifact withOptional(bool value) const;
  Artifact withAuthentication(std::optional<Authentication> value) const;

  bool operator==(const Artifact& other) const;
  std::size_t hashCode() const;
  /// The record text, with the password of any URL user-info masked; the
  /// authentication shows neither its password nor its header values.
  std::string toString() const;
};

}  // namespace dirizada::util

template <>
struct std::hash<dirizada::util::Artifact> {
  std::size_t operator()(const dirizada::util::Artifact& artifact) const { return artifact.hashCode(); }
};
