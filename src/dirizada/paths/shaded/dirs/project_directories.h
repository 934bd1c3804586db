#pragma once
// The per-user directories an operating system's conventions give one
// project. Only path texts are composed; nothing is created or looked at.

#include <functional>
#include <optional>
#include <string>

#include "dirizada/paths/shaded/dirs/constants.h"
#include "dirizada/paths/shaded/dirs/impl/windows.h"

namespace dirizada::paths::shaded::dirs {

/// What the rules read of the process: the operating system, "user.home" and
/// the environment. Tests bring their own.
struct DirectoryContext {
  std::string osName;
  OsKind osKind = OsKind::Linux;
  std::string home;
  std::function<std::optional<std::string>(const std::string&)> getEnv;

  /// The process's values; fails like Constants::operatingSystem().
  static DirectoryContext process();
};

struct ProjectDirectories {
  std::string osName;
  std::string projectPath;
  std::string cacheDir;
  std::string configDir;
  std::string dataDir;
  std::string dataLocalDir;
  std::string preferenceDir;
  std::optional<std::string> runtimeDir;

  /// The directories of an application name; qualifier and organization are
  /// always absent here. An empty name is refused.
  static ProjectDirectories from(const std::optional<std::string>& qualifier,
                                 const std::optional<std::string>& organization, const std::string& application,
                                 const impl::WindowsSupplier& windows,
                                 const DirectoryContext& context = DirectoryContext::process());
  /// The directories of a project path segment; the supplier is called once,
  /// on Windows only.
  static ProjectDirectories fromPath(const std::string& projectPath, const impl::WindowsSupplier& windows,
                                     const DirectoryContext& context = DirectoryContext::process());

  /// The seven fields compared; the system name is only shown.
  bool operator==(const ProjectDirectories& other) const;
  /// "ProjectDirectories (OS):" and one "  field = 'value'" line per field.
  std::string toString() const;
};

}  // namespace dirizada::paths::shaded::dirs
