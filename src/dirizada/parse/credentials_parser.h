#pragma once
// Host credentials written inline in a setting, one per line:
// "host(realm) user:password", the realm optional.

#include <string>
#include <string_view>
#include <vector>

#include "dirizada/credentials/direct_credentials.h"
#include "dirizada/util/either.h"

namespace dirizada::parse {

struct CredentialsParser {
  /// The entries of the well-formed lines, and the 1-based numbers of the
  /// malformed ones.
  struct Lines {
    std::vector<credentials::DirectCredentials> entries;
    std::vector<std::size_t> malformed;
  };

  /// One entry, or "Malformed credentials" (the line is never shown).
  static util::Either<std::string, credentials::DirectCredentials> parse(std::string_view line);
  /// Every line's entry in order, or one "Malformed credentials" per bad line.
  /// Leading space separators are dropped and empty lines skipped.
  static util::Either<std::vector<std::string>, std::vector<credentials::DirectCredentials>> parseSeq(
      std::string_view text);
  /// Every line read by itself, as parseSeq splits and trims them.
  static Lines parseEach(std::string_view text);
};

}  // namespace dirizada::parse
