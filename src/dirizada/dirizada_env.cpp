#include "dirizada/dirizada_env.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "dirizada/cache/cache_env.h"
#include "dirizada/internal/config_file.h"
#include "dirizada/local_repositories.h"
#include "dirizada/parse/repository_parser.h"
#include "dirizada/repositories.h"
#include "dirizada/util/either.h"
#include "platform/failure.h"
#include "platform/text.h"
#include "ruvov/cli/config/keys.h"

namespace dirizada {
namespace {

bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Pieces split at runs of whitespace when there is any, else at "|"; empty
// pieces dropped.
std::vector<std::string> pieces(std::string_view text) {
  const bool spaced = std::any_of(text.begin(), text.end(), isWhitespace);
  std::vector<std::string> result;
  std::string current;
  for (const char c : text) {
    if (spaced ? isWhitespace(c) : c == '|') {
      if (!current.empty()) result.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) result.push_back(std::move(current));
  return result;
}

// One setting's list, or none (unset, blank, or refused with a warning).
std::optional<DirizadaEnv::Repositories> fromSetting(const std::optional<std::string>& value,
                                                     const std::string& source) {
  if (!value) return std::nullopt;
  const std::string_view text = platform::trim(*value);
  if (text.empty()) return std::nullopt;
  const auto parsed = parse::RepositoryParser::repositories0(pieces(text));
  if (parsed.isSuccess()) return parsed.result().right();
  std::string block = "Ignoring " + source + ", error parsing repositories from it:\n";
  for (const std::string& error : parsed.result().left()) block += "  " + error + "\n";
  std::fprintf(stderr, "%s\n", block.c_str());
  return std::nullopt;
}

}  // namespace

const util::EnvEntry& DirizadaEnv::repositories() {
  static const util::EnvEntry entry{"DIRIZADA_REPOSITORIES", "dirizada.repositories"};
  return entry;
}
const util::EnvEntry& DirizadaEnv::vozazOdiConfig() { return cache::CacheEnv::confFile(); }
const util::EnvEntry& DirizadaEnv::configDir() { return cache::CacheEnv::configDir(); }

DirizadaEnv::Repositories DirizadaEnv::defaultRepositories(const util::EnvValues& repositoriesValues,
                                                           const util::EnvValues& vozazOdiConfigValues) {
  if (auto fromEnv = fromSetting(repositoriesValues.env, "environment variable " + repositories().envName)) {
    return *fromEnv;
  }
  if (auto fromProp = fromSetting(repositoriesValues.prop, "Java property " + repositories().propName)) {
    return *fromProp;
  }
  for (const auto& file : cache::CacheEnv::defaultConfFiles(vozazOdiConfigValues)) {
    if (auto fromFile = confFileRepositories(file)) return *fromFile;
  }
  return {LocalRepositories::ivy2Local(), dirizada::Repositories::central()};
}

std::optional<DirizadaEnv::Repositories> DirizadaEnv::confFileRepositories(const std::filesystem::path& file) {
  const auto entries =
      internal::configValue(internal::openConfigFile(file), ruvov::cli::config::Keys::get().defaultRepositories);
  if (!entries) return std::nullopt;
  const auto parsed = parse::RepositoryParser::repositories0(*entries);
  if (parsed.isSuccess()) return parsed.result().right();
  std::string message = "Malformed repositories:";
  for (const std::string& error : parsed.result().left()) message += "\n" + error;
  throw platform::Failure(platform::kException, message);
}

}  // namespace dirizada
