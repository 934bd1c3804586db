/*
 * Handles both kinds of credentials source alike: a direct entry becomes a list of one, while a
 * file source is read on the spot, so its failures reach the caller.
 */
#include "dirizada/credentials/credentials.h"

namespace dirizada::credentials {

std::vector<DirectCredentials> get(const Credentials& source) {
  if (const auto* direct = std::get_if<DirectCredentials>(&source)) return {*direct};
  return std::get<FileCredentials>(source).get();
}

std::string toString(const Credentials& source) {
  return std::visit([](const auto& value) { return value.toString(); }, source);
}

}  // namespace dirizada::credentials
