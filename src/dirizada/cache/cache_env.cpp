#include "dirizada/cache/cache_env.h"

#include <cstdio>

#include "dirizada/parse/cache_policy_parser.h"
#include "dirizada/paths/dirizada_paths.h"

namespace dirizada::cache {
namespace {

constexpr std::int64_t kDayNanos = 86400000000000;

// A value, its source's description and the parsed list; none when the
// source is unset, empty or refused (the last two with a warning).
std::optional<CachePolicies> policiesFrom(const std::optional<std::string>& value, const std::string& description) {
  if (!value || value->empty()) return std::nullopt;
  const auto parsed = parse::CachePolicyParser::cachePolicies0(*value, CacheEnv::defaultPolicies());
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
  for (const auto& source : {values.env, values.prop}) {
    if (!source) continue;
    const auto parsed = Duration::parse(*source);
    if (parsed.isRight()) return parsed.right();
  }
  return Duration::ofNanos(kDayNanos);
}

CachePolicies CacheEnv::defaultCachePolicies(const util::EnvValues& values) {
  if (auto fromEnv = policiesFrom(values.env, mode().envName + " environment variable")) return *fromEnv;
  if (auto fromProp = policiesFrom(values.prop, "Java property " + mode().propName)) return *fromProp;
  return defaultPolicies();
}

std::vector<std::filesystem::path> CacheEnv::defaultConfFiles(const util::EnvValues& values) {
  return {paths::DirizadaPaths::ruvovConfigFile(values.env, values.prop)};
}

bool CacheEnv::isPropFile(std::string_view text) { return text.starts_with("/") || text.starts_with("file:"); }

}  // namespace dirizada::cache
