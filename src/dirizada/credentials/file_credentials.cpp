/*
 * Reads host credentials from a properties file. get() locates and decodes the file, then parse()
 * treats each key ending in ".username" as the start of an entry and gathers the other settings by
 * the shared prefix. One missing required key or unreadable flag fails the whole file, so callers
 * do not receive a partial list.
 */
#include "dirizada/credentials/file_credentials.h"

#include <map>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/java_properties.h"
#include "platform/text.h"

namespace dirizada::credentials {
namespace {

constexpr std::string_view kUsernameSuffix = ".username";

// The fallback covers a missing key only. "TRUE" reads as true, while "yes" or an empty value
// throws.
bool flag(const std::map<std::string, std::string, std::less<>>& table, const std::string& key, bool fallback) {
  const auto it = table.find(key);
  if (it == table.end()) return fallback;
  const std::string lower = platform::toLowerAscii(it->second);
  if (lower == "true") return true;
  if (lower == "false") return false;
  throw platform::Failure(platform::kIllegalArgumentException, "For input string: \"" + it->second + "\"");
}

}  // namespace

std::vector<DirectCredentials> FileCredentials::parse(std::string_view content, const std::string& origin) {
  const auto entries = platform::parseJavaProperties(content);
  // The table serves lookups by key; the loop below runs over entries instead, which keeps the
  // file's order in the result.
  const std::map<std::string, std::string, std::less<>> table(entries.begin(), entries.end());
  const auto required = [&](const std::string& prefix, const char* name) {
    const auto it = table.find(prefix + name);
    if (it == table.end()) {
      throw platform::Failure(platform::kException, "Property " + prefix + name + " not found in " + origin);
    }
    return it->second;
  };
  std::vector<DirectCredentials> credentials;
  for (const auto& [key, user] : entries) {
    if (!key.ends_with(kUsernameSuffix)) continue;
    // "simple.username" gives the prefix "simple", so the password is sought under
    // "simple.password". The prefix may be empty, as for the key ".username".
    const std::string prefix = key.substr(0, key.size() - kUsernameSuffix.size());
    // The password is looked up first: its error names the entry when both are missing.
    std::string password = required(prefix, ".password");
    DirectCredentials entry = DirectCredentials::of(required(prefix, ".host"), user, std::move(password));
    if (const auto realm = table.find(prefix + ".realm"); realm != table.end()) entry.realm = realm->second;
    entry.matchHost = flag(table, prefix + ".auto", true);
    entry.httpsOnly = flag(table, prefix + ".https-only", false);
    entry.passOnRedirect = flag(table, prefix + ".pass-on-redirect", false);
    credentials.push_back(std::move(entry));
  }
  return credentials;
}

std::vector<DirectCredentials> FileCredentials::get() const {
  const std::string absolute = platform::absolutePath(path);
  std::error_code error;
  // The error_code overload reports a failed check as false instead of throwing, so an
  // inaccessible path or a directory is treated like a missing file.
  if (!std::filesystem::is_regular_file(absolute, error)) {
    if (optional) return {};
    throw platform::Failure(platform::kException, "Credential file " + path + " not found");
  }
  // The path goes along as written, not in absolute form, so error messages show what the user
  // configured.
  return parse(platform::decodeUtf8Replacing(platform::readFile(absolute)), path);
}

std::string FileCredentials::toString() const {
  return "FileCredentials(" + path + ", " + (optional ? "true" : "false") + ")";
}

}  // namespace dirizada::credentials
