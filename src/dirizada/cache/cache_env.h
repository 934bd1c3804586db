#pragma once
// The environment variables and process properties that configure the
// download cache, and how their values become settings: directories, the
// time-to-live of changing files, the cache policies and the configuration
// file. Each operation reads what it is given; keeping results is
// CacheDefaults' business.

#include <filesystem>
#include <optional>
#include <vector>

#include "dirizada/cache/cache_policy.h"
#include "dirizada/cache/duration.h"
#include "dirizada/credentials/credentials.h"
#include "dirizada/util/env_entry.h"

namespace dirizada::cache {

struct CacheEnv {
  static const util::EnvEntry& cache();         // DIRIZADA_CACHE, "dirizada.cache"
  static const util::EnvEntry& archiveCache();  // DIRIZADA_ARCHIVE_CACHE, "dirizada.archive.cache"
  static const util::EnvEntry& credentials();   // DIRIZADA_CREDENTIALS, "dirizada.credentials"
  static const util::EnvEntry& confFile();      // VOZAZ_ODI_CONFIG, "vozaz-odi.config"
  static const util::EnvEntry& ttl();           // DIRIZADA_TTL, "dirizada.ttl"
  static const util::EnvEntry& mode();          // DIRIZADA_MODE, "dirizada.mode"
  static const util::EnvEntry& configDir();     // DIRIZADA_CONFIG_DIR, "dirizada.config-dir"

  /// LocalUpdateChanging, then FetchMissing.
  static const CachePolicies& defaultPolicies();

  /// The variable's text if set (even empty), else the property's, else the
  /// per-user cache directory and "v1", created.
  static std::filesystem::path defaultCacheLocation(const util::EnvValues& values);
  /// As defaultCacheLocation, with "arc".
  static std::filesystem::path defaultArchiveCacheLocation(const util::EnvValues& values);
  /// The first of variable and property that parses as a duration, else 24 hours.
  static std::optional<Duration> defaultTtl(const util::EnvValues& values);
  /// The first non-empty, accepted list of variable and property, else the
  /// default list; a refused or empty list prints a warning on stderr.
  static CachePolicies defaultCachePolicies(const util::EnvValues& values);
  /// The one JSON configuration file.
  static std::vector<std::filesystem::path> defaultConfFiles(const util::EnvValues& values);
  /// The entries under "repositories.credentials" of one JSON configuration
  /// file, their secrets resolved; a file the store refuses raises.
  static std::vector<credentials::DirectCredentials> credentialsFromConfig(const std::filesystem::path& file);
  /// The configuration file's entries, then those of the credentials setting
  /// (a file, or inline entries; refused inline text gives none), or without
  /// that setting the credentials files of the configuration directories.
  static std::vector<credentials::Credentials> defaultCredentials(const util::EnvValues& credentials,
                                                                  const util::EnvValues& confFile,
                                                                  const util::EnvValues& configDir);
  /// Whether a credentials setting names a file: it begins with "/" or "file:".
  static bool isPropFile(std::string_view text);
};

}  // namespace dirizada::cache
