/*
 * Resolves where the program keeps its per-user cache and configuration, letting an explicit
 * environment or property value win over computed platform directories. The computed ones come
 * from directoriesInstance, which picks a Windows provider and hands it to ProjectDirectories; the
 * results for the two project names live in separate process-wide slots. Overloads without
 * arguments read the process environment and properties, then share the logic of those that are
 * given both values. The default configuration list is built from the Dirizada directories, so
 * computing it first may compute them too.
 */
#include "dirizada/paths/dirizada_paths.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "dirizada/paths/util.h"
#include "dirizada/paths/windows_providers.h"
#include "platform/char_class.h"
#include "platform/env.h"
#include "platform/failure.h"
#include "platform/fs_path.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace dirizada::paths {
namespace {

// A value computed at most once under its own lock; a failed computation
// publishes nothing, so the next call tries again.
template <class T>
class OnceUnderLock {
 public:
  template <class Compute>
  const T& get(Compute&& compute) {
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the finished object, and needs no lock.
    if (const T* known = value_.load(std::memory_order_acquire)) return *known;
    std::lock_guard guard(lock_);
    // Another thread may have finished the computation while this one waited for the lock. Relaxed
    // order is enough here because the mutex already orders the two.
    if (const T* known = value_.load(std::memory_order_relaxed)) return *known;
    // compute runs with the lock held, so it must not call get on the same object: std::mutex is
    // not recursive.
    holder_ = std::make_unique<T>(compute());
    value_.store(holder_.get(), std::memory_order_release);
    return *holder_;
  }

 private:
  std::mutex lock_;
  std::unique_ptr<T> holder_;
  // Points into holder_ and is never reset once set, which keeps the references handed out by get
  // valid as long as this object lives.
  std::atomic<const T*> value_{nullptr};
};

OnceUnderLock<ProjectDirectories>& dirizadaOnce() {
  static OnceUnderLock<ProjectDirectories> once;
  return once;
}

OnceUnderLock<ProjectDirectories>& vozazOdiOnce() {
  static OnceUnderLock<ProjectDirectories> once;
  return once;
}

// Computing this value can take the dirizadaOnce lock while this slot's lock is held, so computing
// the Dirizada directories must not ask for the configuration directories in turn.
OnceUnderLock<std::vector<std::filesystem::path>>& configDirectoriesOnce() {
  static OnceUnderLock<std::vector<std::filesystem::path>> once;
  return once;
}

std::filesystem::path absoluteNormalised(const std::string& path) {
  return platform::FsPath::parse(path).toAbsolute().normalize().text();
}

SettingValue propertyValue(std::string_view name) { return platform::Properties::process().get(name); }

}  // namespace

// Reduces the version to its major number: "1.8.0" loses "1." and is cut at the next dot to give
// 8, while "17.0.2" gives 17. Text that parseInt does not accept raises the number-format failure
// with the shortened text in its message.
shaded::dirs::impl::WindowsSupplier DirizadaPaths::jdkAwareSupplier(const std::string& javaVersion) {
  std::string version = javaVersion.starts_with("1.") ? javaVersion.substr(2) : javaVersion;
  if (const auto dot = version.find('.'); dot != std::string::npos) version.resize(dot);
  const auto major = platform::parseInt(version);
  if (!major) throw platform::Failure(platform::kNumberFormatException, "For input string: \"" + version + "\"");
  return *major >= 22 ? windowsPowerShellSupplier() : windowsJniSupplier();
}

ProjectDirectories DirizadaPaths::directoriesInstance(const std::string& project) {
  const auto disableFfm = propertyValue("dirizada.windows.disable-ffm");
  const bool ffmDisabled = disableFfm && platform::equalsIgnoreCaseWord(*disableFfm, u"true");
  const bool jni = Util::useJni();
  shaded::dirs::impl::WindowsSupplier supplier;
  // With the property set the runtime version is not consulted; useJni alone decides.
  if (ffmDisabled) {
    supplier = jni ? windowsJniSupplier() : windowsPowerShellSupplier();
  } else if (jni) {
    // An absent "java.version" reads as "0", which is below 22 and so selects the native-library
    // supplier.
    supplier = jdkAwareSupplier(platform::Properties::process().getOr("java.version", "0"));
  } else {
    supplier = windowsPowerShellSupplier();
  }
  return ProjectDirectories::from(std::nullopt, std::nullopt, project, supplier);
}

const ProjectDirectories& DirizadaPaths::dirizadaDirectories() {
  return dirizadaOnce().get([] { return directoriesInstance("Dirizada"); });
}

std::string DirizadaPaths::computeCacheDirectoryFrom(const SettingValue& env, const SettingValue& prop,
                                                     const std::string& name) {
  // Presence alone decides: an empty environment value still beats the property and is returned as
  // an empty string. Only the computed default is created on disk.
  if (env) return *env;
  if (prop) return *prop;
  const auto directory = platform::FsPath::parse(dirizadaDirectories().cacheDir).resolve(name);
  Util::createDirectories(directory.text());
  return directory.toAbsolute().normalize().text();
}

std::vector<std::filesystem::path> DirizadaPaths::computeConfigDirectories() {
  return computeConfigDirectories(platform::getEnv("DIRIZADA_CONFIG_DIR"), propertyValue("dirizada.config-dir"));
}

std::vector<std::filesystem::path> DirizadaPaths::computeConfigDirectories(const SettingValue& env,
                                                                           const SettingValue& prop) {
  if (const SettingValue value = env ? env : prop) return {absoluteNormalised(*value)};
  const auto& dirs = dirizadaDirectories();
  // Without this check Mirror::defaultConfigFiles, given the list, would name the same file twice.
  // The texts are compared before they are normalised.
  if (dirs.configDir == dirs.preferenceDir) return {absoluteNormalised(dirs.configDir)};
  return {absoluteNormalised(dirs.configDir), absoluteNormalised(dirs.preferenceDir)};
}

std::vector<std::filesystem::path> DirizadaPaths::configDirectoriesPaths() {
  return configDirectoriesOnce().get([] { return computeConfigDirectories(); });
}

std::vector<std::filesystem::path> DirizadaPaths::configDirectoriesPaths(const SettingValue& env,
                                                                         const SettingValue& prop) {
  // Two absent values do not rule out an override: the shared list reads DIRIZADA_CONFIG_DIR and
  // the property itself on its first computation.
  if (!env && !prop) return configDirectoriesPaths();
  return computeConfigDirectories(env, prop);
}

std::vector<std::filesystem::path> DirizadaPaths::configDirectories(const SettingValue& env, const SettingValue& prop) {
  return configDirectoriesPaths(env, prop);
}

std::string DirizadaPaths::ruvovConfigFile() {
  // Later changes to the variable or the property are not seen. If the initialiser throws, the
  // static stays uninitialised and the next call runs it again.
  static const std::string file =
      ruvovConfigFile(platform::getEnv("VOZAZ_ODI_CONFIG"), propertyValue("vozaz-odi.config"));
  return file;
}

std::string DirizadaPaths::ruvovConfigFile(const SettingValue& env, const SettingValue& prop) {
  // Unlike in computeCacheDirectoryFrom, an empty value counts as absent here and falls through to
  // the next source.
  if (env && !env->empty()) return *env;
  if (prop && !prop->empty()) return *prop;
  const auto& dirs = vozazOdiOnce().get([] { return directoriesInstance("VozazOdi"); });
  return platform::FsPath::parse(dirs.dataLocalDir).resolve("secrets/config.json").text();
}

}  // namespace dirizada::paths
