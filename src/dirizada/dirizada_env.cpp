/*
 * Works out the default repositories and mirrors from environment variables, Java properties and
 * configuration files. For repositories the first source with a usable value wins and the rest are
 * not consulted; for mirrors the files' contents are added together. The two also treat bad input
 * differently: a malformed repository setting in the environment or a property is reported on
 * stderr and skipped, whereas malformed entries in a configuration file raise a failure. Callers
 * pass in the raw setting values, and the entry accessors give the names those settings go by.
 */
#include "dirizada/dirizada_env.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "dirizada/cache/cache_env.h"
#include "dirizada/internal/config_file.h"
#include "dirizada/local_repositories.h"
#include "dirizada/paths/dirizada_paths.h"
#include "dirizada/paths/mirror.h"
#include "dirizada/repositories.h"
#include "dirizada/repository_parser.h"
#include "dirizada/util/either.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "ruvov/cli/config/keys.h"

namespace dirizada {
namespace {

bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Pieces split at runs of whitespace when there is any, else at "|"; empty
// pieces dropped.
std::vector<std::string> pieces(std::string_view text) {
  // Decided once for the whole text, so the separators do not mix: "a|b" gives "a" and "b", but
  // "a|b c" gives "a|b" and "c".
  const bool spaced = std::any_of(text.begin(), text.end(), isWhitespace);
  std::vector<std::string> result;
  std::string current;
  for (const char c : text) {
    if (spaced ? isWhitespace(c) : c == '|') {
      if (!current.empty()) result.push_back(std::move(current));
      // A moved-from string has unspecified contents, so it is cleared before the next piece is
      // collected.
      current.clear();
    } else {
      current += c;
    }
  }
  // The last piece has no separator after it and is added here.
  if (!current.empty()) result.push_back(std::move(current));
  return result;
}

// One setting's list, or none (unset, blank, or refused with a warning).
std::optional<DirizadaEnv::Repositories> fromSetting(const std::optional<std::string>& value,
                                                     const std::string& source) {
  if (!value) return std::nullopt;
  // A view into value, which outlives its use here. Blank text counts as unset, so the caller
  // moves on to its next source.
  const std::string_view text = platform::trim(*value);
  if (text.empty()) return std::nullopt;
  const auto parsed = RepositoryParser::repositories0(pieces(text));
  if (parsed.isSuccess()) return parsed.result().right();
  // All parse errors are listed under one heading, each indented by two spaces. The source string,
  // such as "environment variable DIRIZADA_REPOSITORIES", tells the user which setting was
  // dropped.
  std::string block = "Ignoring " + source + ", error parsing repositories from it:\n";
  for (const std::string& error : parsed.result().left()) block += "  " + error + "\n";
  std::fprintf(stderr, "%s\n", block.c_str());
  return std::nullopt;
}

}  // namespace

// The function-local static is built on first use and lives until the process ends, so the
// returned reference stays valid for callers.
const util::EnvEntry& DirizadaEnv::repositories() {
  static const util::EnvEntry entry{"DIRIZADA_REPOSITORIES", "dirizada.repositories"};
  return entry;
}
// Forwards to the cache settings, so both places name the same variable and property.
const util::EnvEntry& DirizadaEnv::vozazOdiConfig() { return cache::CacheEnv::confFile(); }
const util::EnvEntry& DirizadaEnv::configDir() { return cache::CacheEnv::configDir(); }
const util::EnvEntry& DirizadaEnv::mirrors() {
  static const util::EnvEntry entry{"DIRIZADA_MIRRORS", "dirizada.mirrors"};
  return entry;
}
const util::EnvEntry& DirizadaEnv::mirrorsExtra() {
  static const util::EnvEntry entry{"DIRIZADA_EXTRA_MIRRORS", "dirizada.mirrors.extra"};
  return entry;
}

DirizadaEnv::Repositories DirizadaEnv::defaultRepositories(const util::EnvValues& repositoriesValues,
                                                           const util::EnvValues& vozazOdiConfigValues) {
  // The environment variable is tried before the Java property. A malformed value yields none
  // after its warning, so the search goes on as if it were unset.
  if (auto fromEnv = fromSetting(repositoriesValues.env, "environment variable " + repositories().envName)) {
    return *fromEnv;
  }
  if (auto fromProp = fromSetting(repositoriesValues.prop, "Java property " + repositories().propName)) {
    return *fromProp;
  }
  // The first file that sets the key decides, and lists from several files are not merged. A
  // malformed list throws out of this loop, so later files and the built-in default are not tried.
  for (const auto& file : cache::CacheEnv::defaultConfFiles(vozazOdiConfigValues)) {
    if (auto fromFile = confFileRepositories(file)) return *fromFile;
  }
  // Reached when no source gave a list: the local Ivy repository first, then central.
  return {LocalRepositories::ivy2Local(), dirizada::Repositories::central()};
}

std::optional<DirizadaEnv::Repositories> DirizadaEnv::confFileRepositories(const std::filesystem::path& file) {
  const auto entries =
      internal::configValue(internal::openConfigFile(file), ruvov::cli::config::Keys::get().defaultRepositories);
  // A missing key is not an error; it lets the caller go on to the next file.
  if (!entries) return std::nullopt;
  const auto parsed = RepositoryParser::repositories0(*entries);
  if (parsed.isSuccess()) return parsed.result().right();
  std::string message = "Malformed repositories:";
  for (const std::string& error : parsed.result().left()) message += "\n" + error;
  throw platform::Failure(platform::kException, message);
}

std::vector<params::Mirror::MirrorPtr> DirizadaEnv::defaultMirrors(const util::EnvValues& mirrorsValues,
                                                                   const util::EnvValues& mirrorsExtraValues,
                                                                   const util::EnvValues& vozazOdiConfigValues,
                                                                   const util::EnvValues& configDirValues) {
  // Dedicated mirror files come first, then the mirrors listed in the general configuration files.
  // Nothing is removed, so a mirror named in both appears twice.
  std::vector<params::Mirror::MirrorPtr> result;
  for (const auto& file : defaultMirrorConfFiles(mirrorsValues, mirrorsExtraValues, configDirValues)) {
    for (auto& mirror : file.mirrors()) result.push_back(std::move(mirror));
  }
  for (const auto& file : cache::CacheEnv::defaultConfFiles(vozazOdiConfigValues)) {
    for (auto& mirror : confFileMirrors(file)) result.push_back(std::move(mirror));
  }
  return result;
}

std::vector<params::MirrorConfFile> DirizadaEnv::defaultMirrorConfFiles(const util::EnvValues& mirrorsValues,
                                                                        const util::EnvValues& mirrorsExtraValues,
                                                                        const util::EnvValues& configDirValues) {
  const auto directories = paths::DirizadaPaths::configDirectories(configDirValues.env, configDirValues.prop);
  std::vector<std::filesystem::path> files =
      paths::Mirror::defaultConfigFiles(mirrorsValues.env, mirrorsValues.prop, directories);
  // The extra file is added after the default ones instead of replacing them, so its mirrors
  // follow theirs in defaultMirrors().
  if (auto extra = paths::Mirror::extraConfigFile(mirrorsExtraValues.env, mirrorsExtraValues.prop)) {
    files.push_back(std::move(*extra));
  }
  std::vector<params::MirrorConfFile> references;
  for (const auto& file : files) references.push_back({platform::absolutePath(file.string()), true});
  return references;
}

std::vector<params::Mirror::MirrorPtr> DirizadaEnv::confFileMirrors(const std::filesystem::path& file) {
  const auto entries =
      internal::configValue(internal::openConfigFile(file), ruvov::cli::config::Keys::get().repositoriesMirrors);
  std::vector<params::Mirror::MirrorPtr> result;
  // A missing key is read as an empty list and yields no mirrors. The loop keeps the temporary
  // vector from value_or alive while it runs.
  for (const std::string& entry : entries.value_or(std::vector<std::string>{})) {
    auto mirror = params::Mirror::parse(entry);
    // The first malformed entry ends the call, and the mirrors already parsed from this file are
    // discarded with it.
    if (mirror.isLeft()) throw platform::Failure(platform::kException, "Malformed mirror: " + mirror.left());
    result.push_back(std::move(mirror.right()));
  }
  return result;
}

}  // namespace dirizada
