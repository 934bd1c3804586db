#pragma once
// The resolver's per-user locations: the "Dirizada" directories, the cache
// and configuration directories below them, and the shared JSON
// configuration file of the "VozazOdi" directories.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/paths/shaded/dirs/impl/windows.h"
#include "dirizada/paths/shaded/dirs/project_directories.h"

namespace dirizada::paths {

using shaded::dirs::ProjectDirectories;
using SettingValue = std::optional<std::string>;

class DirizadaPaths {
 public:
  /// The directories of "Dirizada", computed once (a failure is retried on the next call).
  static const ProjectDirectories& dirizadaDirectories();
  /// Fresh directories of a project name, with the Windows provider chosen
  /// from "dirizada.windows.disable-ffm" and Util::useJni.
  static ProjectDirectories directoriesInstance(const std::string& project);

  /// The environment value, else the property value, unchanged; with both
  /// absent the created, absolute `name` directory below the Dirizada cache.
  static std::string computeCacheDirectoryFrom(const SettingValue& env, const SettingValue& prop,
                                               const std::string& name);

  /// computeConfigDirectories of DIRIZADA_CONFIG_DIR and "dirizada.config-dir".
  static std::vector<std::filesystem::path> computeConfigDirectories();
  /// The one directory named by a value (environment first), or the Dirizada
  /// configuration and preference directories; absolute and normalised.
  static std::vector<std::filesystem::path> computeConfigDirectories(const SettingValue& env, const SettingValue& prop);
  /// The default configuration directories, computed once.
  static std::vector<std::filesystem::path> configDirectoriesPaths();
  /// The defaults when both values are absent, else computed afresh.
  static std::vector<std::filesystem::path> configDirectoriesPaths(const SettingValue& env, const SettingValue& prop);
  static std::vector<std::filesystem::path> configDirectories(const SettingValue& env, const SettingValue& prop);

  /// The configuration file from VOZAZ_ODI_CONFIG and "vozaz-odi.config", computed once.
  static std::string ruvovConfigFile();
  /// A non-empty environment value, else a non-empty property value, else
  /// "secrets/config.json" in the VozazOdi local-data directory.
  static std::string ruvovConfigFile(const SettingValue& env, const SettingValue& prop);

  /// The Windows provider supplier for a runtime version text ("java.version"):
  /// the PowerShell one from 22 up, the native-library one below.
  static shaded::dirs::impl::WindowsSupplier jdkAwareSupplier(const std::string& javaVersion);
};

}  // namespace dirizada::paths
