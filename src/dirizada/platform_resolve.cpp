/*
 * Connects the resolver to process-wide settings: default repositories and mirrors are computed
 * once and then shared by reference, while proxy set-up reads its sources afresh on each call. The
 * Maven settings are tried first, and the configuration files matter only if that leaves no
 * credentials installed.
 */
#include "dirizada/platform_resolve.h"

#include "dirizada/cache/cache_env.h"
#include "dirizada/internal/config_file.h"
#include "dirizada/proxy/setup_proxy.h"
#include "ruvov/cli/config/keys.h"

namespace dirizada {
namespace {

// The plain text of a secret reference of the store, resolved.
proxy::Value secretOf(const std::optional<ruvov::cli::config::PasswordOption>& reference) {
  if (!reference) return std::nullopt;
  return reference->get().value();
}

}  // namespace

const DirizadaEnv::Repositories& PlatformResolve::defaultRepositories() {
  // A throwing initialiser leaves the static unset, so the next use retries.
  static const DirizadaEnv::Repositories repositories =
      DirizadaEnv::defaultRepositories(DirizadaEnv::repositories().read(), DirizadaEnv::vozazOdiConfig().read());
  return repositories;
}

const std::vector<params::Mirror::MirrorPtr>& PlatformResolve::defaultMirrors() {
  // Concurrent first callers wait for one computation, and later changes to these settings are not
  // seen.
  static const std::vector<params::Mirror::MirrorPtr> mirrors =
      DirizadaEnv::defaultMirrors(DirizadaEnv::mirrors().read(), DirizadaEnv::mirrorsExtra().read(),
                                  DirizadaEnv::vozazOdiConfig().read(), DirizadaEnv::configDir().read());
  return mirrors;
}

void PlatformResolve::proxySetup() {
  // False can also mean that a proxy without a user was set; an address from the store then
  // replaces its host and port.
  if (proxy::SetupProxy::setup()) return;
  const auto& keys = ruvov::cli::config::Keys::get();
  for (const auto& file : cache::CacheEnv::defaultConfFiles(cache::CacheEnv::confFile().read())) {
    const auto store = internal::openConfigFile(file);
    const auto address = internal::configValue(store, keys.proxyAddress);
    // Without an address, the file's user and password are not looked at.
    if (!address) continue;
    proxy::SetupProxy::setProxyProperties(*address, secretOf(internal::configValue(store, keys.proxyUser)),
                                          secretOf(internal::configValue(store, keys.proxyPassword)));
    // Must follow the property update, because the authenticator is built from those properties.
    proxy::SetupProxy::setupAuthenticator();
  }
}

std::vector<std::filesystem::path> PlatformResolve::proxySetupInputs() {
  std::vector<std::filesystem::path> files{proxy::SetupProxy::settingsFile()};
  // Uses the same file selection as proxySetup; the two must change together.
  for (auto& file : cache::CacheEnv::defaultConfFiles(cache::CacheEnv::confFile().read())) {
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace dirizada
