/*
 * Turns environment variables and properties into the cache's typed settings. Each EnvEntry names
 * the two sources of one setting; the default functions take the values already read, so they can
 * be run on chosen input. For modes and the lifetime, an unusable environment value gives way to
 * the property and then to a built-in default. Credentials work differently: the config file's
 * entries come first, then either the explicit setting or the files of the config directories. A
 * config file that fails to load raises an exception, while bad modes and credential lines only
 * cause a warning on stderr.
 */
#include "dirizada/cache/cache_env.h"

#include <cstdio>

#include "dirizada/cache/cache_policy_parser.h"
#include "dirizada/parse/credentials_parser.h"
#include "dirizada/paths/dirizada_paths.h"
#include "platform/failure.h"
#include "platform/file_uri.h"
#include "platform/text.h"
#include "ruvov/cli/config/config_db.h"
#include "ruvov/cli/config/keys.h"

namespace dirizada::cache {
namespace {

// 24 * 60 * 60 = 86400 seconds, times 1,000,000,000: one day of 24 hours.
constexpr std::int64_t kDayNanos = 86400000000000;

// A value, its source's description and the parsed list; none when the
// source is unset, empty or refused (the last two with a warning).
std::optional<CachePolicies> policiesFrom(const std::optional<std::string>& value, const std::string& description) {
  // An empty text is passed over as silently as an unset one. The warnings below are for text that
  // does not parse and for text that parses to an empty list.
  if (!value || value->empty()) return std::nullopt;
  const auto parsed = CachePolicyParser::cachePolicies0(*value, CacheEnv::defaultPolicies());
  if (parsed.isLeft()) {
    std::fprintf(stderr, "Warning: unrecognized mode in %s, ignoring it.\n", description.c_str());
    return std::nullopt;
  }
  if (parsed.right().empty()) {
    std::fprintf(stderr, "Warning: no mode found in %s, ignoring it.\n", description.c_str());
    return std::nullopt;
  }
  return parsed.right();
}

// Allocates on each call, so the accessors below call it only to initialise a static reference,
// once per entry. The object is not deleted, which keeps the references usable even while other
// statics are destroyed at exit.
const util::EnvEntry& entry(const char* env, const char* prop) {
  // Entries live for the process; callers keep references.
  return *new util::EnvEntry{env, prop};
}

}  // namespace

const util::EnvEntry& CacheEnv::cache() {
  static const util::EnvEntry& value = entry("DIRIZADA_CACHE", "dirizada.cache");
  return value;
}
const util::EnvEntry& CacheEnv::archiveCache() {
  static const util::EnvEntry& value = entry("DIRIZADA_ARCHIVE_CACHE", "dirizada.archive.cache");
  return value;
}
const util::EnvEntry& CacheEnv::credentials() {
  static const util::EnvEntry& value = entry("DIRIZADA_CREDENTIALS", "dirizada.credentials");
  return value;
}
const util::EnvEntry& CacheEnv::confFile() {
  static const util::EnvEntry& value = entry("VOZAZ_ODI_CONFIG", "vozaz-odi.config");
  return value;
}
const util::EnvEntry& CacheEnv::ttl() {
  static const util::EnvEntry& value = entry("DIRIZADA_TTL", "dirizada.ttl");
  return value;
}
const util::EnvEntry& CacheEnv::mode() {
  static const util::EnvEntry& value = entry("DIRIZADA_MODE", "dirizada.mode");
  return value;
}
const util::EnvEntry& CacheEnv::configDir() {
  static const util::EnvEntry& value = entry("DIRIZADA_CONFIG_DIR", "dirizada.config-dir");
  return value;
}

// Serves twice: as the last resort of defaultCachePolicies and as the defaults handed to the
// parser for a configured mode.
const CachePolicies& CacheEnv::defaultPolicies() {
  static const CachePolicies policies = {CachePolicy::LocalUpdateChanging, CachePolicy::FetchMissing};
  return policies;
}

std::filesystem::path CacheEnv::defaultCacheLocation(const util::EnvValues& values) {
  return paths::DirizadaPaths::computeCacheDirectoryFrom(values.env, values.prop, "v1");
}

std::filesystem::path CacheEnv::defaultArchiveCacheLocation(const util::EnvValues& values) {
  return paths::DirizadaPaths::computeCacheDirectoryFrom(values.env, values.prop, "arc");
}

std::optional<Duration> CacheEnv::defaultTtl(const util::EnvValues& values) {
  // The environment comes first. A value that does not parse is skipped without a warning, so a
  // readable property can still apply; if neither can be read, the result is one day and not an
  // empty optional.
  for (const auto& source : {values.env, values.prop}) {
    if (!source) continue;
    const auto parsed = Duration::parse(*source);
    if (parsed.isRight()) return parsed.right();
  }
  return Duration::ofNanos(kDayNanos);
}

CachePolicies CacheEnv::defaultCachePolicies(const util::EnvValues& values) {
  // When the variable is refused, its warning is printed and the property gets its turn, so one
  // call can warn about both.
  if (auto fromEnv = policiesFrom(values.env, mode().envName + " environment variable")) return *fromEnv;
  if (auto fromProp = policiesFrom(values.prop, "Java property " + mode().propName)) return *fromProp;
  return defaultPolicies();
}

std::vector<std::filesystem::path> CacheEnv::defaultConfFiles(const util::EnvValues& values) {
  return {paths::DirizadaPaths::ruvovConfigFile(values.env, values.prop)};
}

std::vector<credentials::DirectCredentials> CacheEnv::credentialsFromConfig(const std::filesystem::path& file) {
  using ruvov::cli::config::ConfigDb;
  // Always throws; the return type is there only so that callers can write "return refuse(...)".
  // The original failure travels along as the nested cause.
  const auto refuse = [&](const platform::Failure& error) -> std::vector<credentials::DirectCredentials> {
    throw platform::Failure(platform::kException, "Error reading credentials from " + file.string(),
                            std::make_exception_ptr(error));
  };
  const auto store = ConfigDb::open(file);
  if (store.isLeft()) return refuse(store.left());
  const auto stored = store.right().get(ruvov::cli::config::Keys::get().repositoryCredentials);
  if (stored.isLeft()) return refuse(stored.left());
  std::vector<credentials::DirectCredentials> entries;
  // A store without this key is no error: it yields an empty list. Only a failed open or a failed
  // read of the key goes through refuse.
  for (const auto& entry : stored.right().value_or(std::vector<ruvov::cli::config::RepositoryCredentials>{})) {
    credentials::DirectCredentials credentials;
    credentials.host = entry.host;
    // User and password are set independently, so an entry with just one of them leaves the other
    // unset.
    if (entry.user) credentials.usernameOpt = entry.user->get().value();
    if (entry.password) credentials.passwordOpt = credentials::Password(entry.password->get().value());
    credentials.realm = entry.realm;
    // An entry that leaves these out is optional and matched by host, and it has to ask explicitly
    // for HTTPS only or for being passed on to a redirect.
    credentials.optional = entry.optional.value_or(true);
    credentials.matchHost = entry.matchHost.value_or(true);
    credentials.httpsOnly = entry.httpsOnly.value_or(false);
    credentials.passOnRedirect = entry.passOnRedirect.value_or(false);
    entries.push_back(std::move(credentials));
  }
  return entries;
}

std::vector<credentials::Credentials> CacheEnv::defaultCredentials(const util::EnvValues& credentialsValues,
                                                                   const util::EnvValues& confFile,
                                                                   const util::EnvValues& configDir) {
  std::vector<credentials::Credentials> sources;
  // These entries are added before the setting is looked at, so they stay in the list whichever
  // branch follows.
  for (const auto& file : defaultConfFiles(confFile)) {
    for (auto& entry : credentialsFromConfig(file)) sources.emplace_back(std::move(entry));
  }
  // Presence decides, not content: a variable that is set but empty still hides the property and,
  // through the return below, the config directories.
  const std::optional<std::string>& setting = credentialsValues.env ? credentialsValues.env : credentialsValues.prop;
  if (setting) {
    const std::string_view text = platform::stripLeadingSpaceSeparators(*setting);
    // Leading spaces go first, because isPropFile looks at the very first characters: "
    // /home/u/c.properties" should still count as a path.
    if (isPropFile(text)) {
      const std::string path = text.starts_with("file:") ? platform::fsPathFromFileUri(text).text() : std::string(text);
      sources.emplace_back(credentials::FileCredentials{path, true});
    } else {
      // A bad line is skipped alone, and never shown: it may hold a password.
      const auto lines = parse::CredentialsParser::parseEach(text);
      // Picks the source by the same test as the setting itself, so a warning names the place the
      // text really came from.
      const std::string description = credentialsValues.env ? credentials().envName + " environment variable"
                                                            : "Java property " + credentials().propName;
      for (const std::size_t line : lines.malformed) {
        std::fprintf(stderr, "Warning: ignoring malformed credentials on line %zu of %s.\n", line, description.c_str());
      }
      for (const auto& entry : lines.entries) sources.emplace_back(entry);
    }
    // An explicit setting replaces the search of the config directories; nothing from them is
    // added to it.
    return sources;
  }
  const auto directories = paths::DirizadaPaths::configDirectories(configDir.env, configDir.prop);
  for (const auto& directory : directories) {
    // Added without checking that the file exists, so the list can name files that are not there.
    sources.emplace_back(credentials::FileCredentials{(directory / "credentials.properties").string(), true});
  }
  // A second loop, so that the single files of all directories come before anything from a
  // "credentials" subdirectory.
  for (const auto& directory : directories) {
    std::error_code error;
    // With the error code, a missing subdirectory gives an empty range where the other constructor
    // would throw. The standard leaves the order of entries open, so files from one subdirectory
    // come in no fixed order.
    for (const auto& entry : std::filesystem::directory_iterator(directory / "credentials", error)) {
      const std::string name = entry.path().filename().string();
      // Takes "a.properties" but passes over hidden files such as ".a.properties" and files with
      // other endings.
      if (name.ends_with(".properties") && !name.starts_with(".")) {
        sources.emplace_back(credentials::FileCredentials{entry.path().string(), true});
      }
    }
  }
  return sources;
}

// Only an absolute path or a "file:" URI counts. A relative name such as "creds.properties" is
// treated by defaultCredentials as credentials text, not as a file.
bool CacheEnv::isPropFile(std::string_view text) { return text.starts_with("/") || text.starts_with("file:"); }

}  // namespace dirizada::cache
