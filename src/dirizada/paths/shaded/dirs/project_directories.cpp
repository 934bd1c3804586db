/*
 * Composes per-user directory texts for one project from the operating system kind, the home
 * directory, the environment and, on Windows, two known folders. An application name is first
 * turned into a path segment by the system's naming rule, then one of three builders joins that
 * segment to the system's base folders. The builders fill only directory fields; fromPath adds the
 * system name and the segment afterwards. All process state arrives through the context and the
 * supplier, so the same inputs compose the same texts.
 */
#include "dirizada/paths/shaded/dirs/project_directories.h"

#include "dirizada/paths/shaded/dirs/impl/util.h"
#include "platform/env.h"
#include "platform/failure.h"
#include "platform/properties.h"

namespace dirizada::paths::shaded::dirs {
namespace {

using impl::Linux;
using impl::Util;

// The segment rule differs per system: Windows keeps the name as given, while the other two
// normalise it with different separators. Changing a rule moves the directories of existing users.
std::string applicationPath(OsKind kind, const std::string& application) {
  if (application.empty()) {
    throw platform::Failure("java.lang.UnsupportedOperationException",
                            "organization and application arguments cannot both be null/empty");
  }
  if (kind == OsKind::Windows) return application;
  if (kind == OsKind::MacOs) return Util::trimLowercaseReplaceWhitespace(application, "-", false);
  return Util::trimLowercaseReplaceWhitespace(application, "", true);
}

ProjectDirectories windowsDirectories(const std::string& projectPath, const impl::WindowsSupplier& supplier) {
  // The order of the identifiers fixes the meaning of the positions below: index 0 is roaming,
  // index 1 is local. A short answer or a missing entry is refused before either one is
  // dereferenced.
  const auto folders = supplier()->winDirs({impl::kRoamingAppData, impl::kLocalAppData});
  if (folders.size() < 2 || !folders[0] || !folders[1]) {
    throw platform::Failure(platform::kIllegalStateException,
                            "The Windows known folders RoamingAppData and LocalAppData could not be found");
  }
  // With roaming folder "C:\R", local folder "C:\L" and segment "app", configDir becomes
  // "C:\R\app\config" and cacheDir "C:\L\app\cache".
  const std::string roaming = *folders[0] + "\\" + projectPath;
  const std::string local = *folders[1] + "\\" + projectPath;
  ProjectDirectories dirs;
  dirs.cacheDir = local + "\\cache";
  dirs.configDir = roaming + "\\config";
  dirs.dataDir = roaming + "\\data";
  dirs.dataLocalDir = local + "\\data";
  dirs.preferenceDir = dirs.configDir;
  return dirs;
}

ProjectDirectories macOsDirectories(const std::string& projectPath, const std::string& home) {
  ProjectDirectories dirs;
  dirs.cacheDir = home + "/Library/Caches/" + projectPath;
  dirs.configDir = home + "/Library/Application Support/" + projectPath;
  // Configuration and data share one directory here, so a file name used for both would collide.
  dirs.dataDir = dirs.configDir;
  dirs.dataLocalDir = dirs.dataDir;
  dirs.preferenceDir = home + "/Library/Preferences/" + projectPath;
  return dirs;
}

ProjectDirectories linuxDirectories(const std::string& projectPath, const DirectoryContext& context) {
  // The home-relative part ends in a slash because the segment is handed over separately, once for
  // the variable's value and once for the home fallback.
  const auto under = [&](const char* variable, const char* homeRelative) {
    return Util::defaultIfNullOrEmptyExtended(context.getEnv(variable), projectPath, context.home + homeRelative,
                                              projectPath);
  };
  ProjectDirectories dirs;
  dirs.cacheDir = under("XDG_CACHE_HOME", "/.cache/");
  dirs.configDir = under("XDG_CONFIG_HOME", "/.config/");
  dirs.dataDir = under("XDG_DATA_HOME", "/.local/share/");
  dirs.dataLocalDir = dirs.dataDir;
  dirs.preferenceDir = dirs.configDir;
  // Only this builder sets runtimeDir; on Windows and macOS it stays none.
  dirs.runtimeDir = Linux::runtimeDir(context.getEnv("XDG_RUNTIME_DIR"), projectPath);
  return dirs;
}

}  // namespace

DirectoryContext DirectoryContext::process() {
  // The values are matched to the fields by position, so this order must follow the struct's
  // declaration.
  return DirectoryContext{Constants::operatingSystemName(), Constants::operatingSystem(),
                          platform::Properties::process().getOr("user.home", ""),
                          [](const std::string& name) { return platform::getEnv(name); }};
}

ProjectDirectories ProjectDirectories::from(const std::optional<std::string>&, const std::optional<std::string>&,
                                            const std::string& application, const impl::WindowsSupplier& windows,
                                            const DirectoryContext& context) {
  // The name is checked before fromPath runs, so an empty one fails without the Windows supplier
  // being called.
  return fromPath(applicationPath(context.osKind, application), windows, context);
}

ProjectDirectories ProjectDirectories::fromPath(const std::string& projectPath, const impl::WindowsSupplier& windows,
                                                const DirectoryContext& context) {
  // Any kind other than Windows and MacOs takes the Linux rules.
  ProjectDirectories dirs = context.osKind == OsKind::Windows ? windowsDirectories(projectPath, windows)
                            : context.osKind == OsKind::MacOs ? macOsDirectories(projectPath, context.home)
                                                              : linuxDirectories(projectPath, context);
  dirs.osName = context.osName;
  dirs.projectPath = projectPath;
  return dirs;
}

bool ProjectDirectories::operator==(const ProjectDirectories& other) const {
  return projectPath == other.projectPath && cacheDir == other.cacheDir && configDir == other.configDir &&
         dataDir == other.dataDir && dataLocalDir == other.dataLocalDir && preferenceDir == other.preferenceDir &&
         runtimeDir == other.runtimeDir;
}

std::string ProjectDirectories::toString() const {
  std::string text = "ProjectDirectories (" + osName + "):";
  const auto line = [&](std::string name, const std::string& value) {
    // Pads to a common column: "preferenceDir" has 13 characters and gets one space, "cacheDir"
    // has 8 and gets six. A name longer than 14 would be cut.
    name.resize(14, ' ');
    text += "\n  " + name + "= '" + value + "'";
  };
  line("projectPath", projectPath);
  line("cacheDir", cacheDir);
  line("configDir", configDir);
  line("dataDir", dataDir);
  line("dataLocalDir", dataLocalDir);
  line("preferenceDir", preferenceDir);
  line("runtimeDir", runtimeDir.value_or("null"));
  return text + "\n";
}

}  // namespace dirizada::paths::shaded::dirs
