#pragma once
// A credentials properties file: entries of "P.username", "P.password" and
// "P.host" keys (with optional "P.realm", "P.auto", "P.https-only" and
// "P.pass-on-redirect") for any prefix P. Read anew at every get().

#include <string>
#include <string_view>
#include <vector>

#include "dirizada/credentials/direct_credentials.h"

namespace dirizada::credentials {

struct FileCredentials {
  std::string path;
  bool optional = true;

  /// The file's entries, in file order; a missing file is empty when
  /// optional and else fails with "Credential file PATH not found".
  std::vector<DirectCredentials> get() const;
  /// The entries of a file's content; `origin` names it in error messages,
  /// which never show a password.
  static std::vector<DirectCredentials> parse(std::string_view content, const std::string& origin);

  bool operator==(const FileCredentials&) const = default;
  std::string toString() const;
};

}  // namespace dirizada::credentials
