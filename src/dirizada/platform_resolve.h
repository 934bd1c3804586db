#pragma once
// The resolver front end's process-wide set-up: the HTTP proxy, run once
// per process before the first download, and the default repositories and
// mirrors, computed on first use and kept (a failed computation keeps
// nothing and is tried again on the next use).

#include <filesystem>
#include <vector>

#include "dirizada/dirizada_env.h"

namespace dirizada {

struct PlatformResolve {
  /// DirizadaEnv::defaultRepositories of the environment and properties at first use.
  static const DirizadaEnv::Repositories& defaultRepositories();
  /// DirizadaEnv::defaultMirrors of the environment and properties at first use.
  static const std::vector<params::Mirror::MirrorPtr>& defaultMirrors();

  /// The Maven settings file's proxy; when that installs no proxy
  /// credentials, the configuration store's HTTP proxy address, user and
  /// password. Errors of the store and of the files are raised.
  static void proxySetup();
  /// The files proxySetup reads (the settings file it would look for, then
  /// the configuration file), chosen from the environment and properties as
  /// they are now, whether or not they exist. Besides them the outcome
  /// depends only on the proxy properties given on the command line (the
  /// "http."/"https." proxy and "jdk.http.auth.tunneling.disabledSchemes"
  /// entries) and on the secrets the store's references name, so a caller
  /// can key a remembered "no proxy" outcome on these files' identity.
  static std::vector<std::filesystem::path> proxySetupInputs();
};

}  // namespace dirizada
