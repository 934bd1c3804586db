#pragma once
// Where the resolver looks when a caller names no repositories or mirrors:
// the default repository list (the DIRIZADA_REPOSITORIES variable, the
// "dirizada.repositories" property, the configuration file's
// "repositories.default", else the local Ivy repository and Maven Central)
// and the default mirrors (mirror files, then the configuration file's
// "repositories.mirrors"). The operations read only what they are given and
// the files; keeping the results is the caller's business.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "dirizada/core/repository.h"
#include "dirizada/params/mirror.h"
#include "dirizada/params/mirror_conf_file.h"
#include "dirizada/util/env_entry.h"

namespace dirizada {

struct DirizadaEnv {
  using Repositories = std::vector<std::shared_ptr<const core::Repository>>;

  static const util::EnvEntry& repositories();    // DIRIZADA_REPOSITORIES, "dirizada.repositories"
  static const util::EnvEntry& vozazOdiConfig();  // the download cache's configuration-file entry
  static const util::EnvEntry& configDir();       // the download cache's configuration-directory entry
  static const util::EnvEntry& mirrors();         // DIRIZADA_MIRRORS, "dirizada.mirrors"
  static const util::EnvEntry& mirrorsExtra();    // DIRIZADA_EXTRA_MIRRORS, "dirizada.mirrors.extra"

  /// The first source that yields a list. A variable or property that does
  /// not parse prints one warning block on stderr and the next source is
  /// tried; a bad configuration file raises.
  static Repositories defaultRepositories(const util::EnvValues& repositories, const util::EnvValues& vozazOdiConfig);
  /// The repositories of the file's "repositories.default"; none when the key
  /// is absent. A file the store refuses, or a bad entry, raises.
  static std::optional<Repositories> confFileRepositories(const std::filesystem::path& file);

  /// The mirrors of the default mirror files, then those of the
  /// configuration file. Any bad file raises.
  static std::vector<params::Mirror::MirrorPtr> defaultMirrors(const util::EnvValues& mirrors,
                                                               const util::EnvValues& mirrorsExtra,
                                                               const util::EnvValues& vozazOdiConfig,
                                                               const util::EnvValues& configDir);
  /// The main mirror files, then the extra one, all optional, their paths
  /// absolute; nothing is opened.
  static std::vector<params::MirrorConfFile> defaultMirrorConfFiles(const util::EnvValues& mirrors,
                                                                    const util::EnvValues& mirrorsExtra,
                                                                    const util::EnvValues& configDir);
  /// The mirrors of the file's "repositories.mirrors"; a bad entry raises
  /// "Malformed mirror: " and its error.
  static std::vector<params::Mirror::MirrorPtr> confFileMirrors(const std::filesystem::path& file);
};

}  // namespace dirizada
