/*
 * Turns a JVM id into a home directory through chained tasks. Unless an update is asked for, an
 * installed-only pass goes first, and the providing pass follows when that finds nothing. Both
 * passes send system ids to the probe of the machine's own JVM and the others to a JVM cache, and
 * both strip the "system|" prefix and resolve the remainder when the probe comes back empty. The
 * lambdas hold copies of this object, so a task may outlive the one it was made from.
 */
#include "dirizada/jvm/java_home.h"

#include "dirizada/jvm/jvm_channel.h"
#include "dirizada/jvm/jvm_id.h"
#include "platform/env.h"
#include "platform/failure.h"

namespace dirizada::jvm {
namespace {

namespace fs = std::filesystem;
using FoundTask = util::Task<JavaHome::Found>;
using MaybeFound = util::Task<std::optional<JavaHome::Found>>;

constexpr std::string_view kSystem = "system";
constexpr std::string_view kSystemPrefix = "system|";

FoundTask failPlainly(std::string message) {
  return FoundTask::fail(std::make_exception_ptr(platform::Failure(platform::kException, std::move(message))));
}

}  // namespace

JavaHome JavaHome::apply() {
  // No cache is set here, so until withCache supplies one, an id meant for the cache ends in "No
  // JVM cache passed".
  return {std::nullopt,
          GetEnv([](const std::string& name) { return platform::getEnv(name); }),
          JvmChannel::defaultOs(),
          std::make_shared<DefaultCommandOutput>(),
          true,
          false,
          std::nullopt};
}

std::string JavaHome::defaultJvm() { return defaultJdkName() + ":21"; }

std::string JavaHome::defaultId() { return std::string(kSystemPrefix) + defaultJvm(); }

// Leaves noUpdateCache as it was; if that is set, the installed-only pass keeps asking it and not
// the new cache.
JavaHome JavaHome::withCache(JvmCache value) const {
  JavaHome copy = *this;
  copy.cache = std::move(value);
  return copy;
}

JavaHome JavaHome::withUpdate(bool value) const {
  JavaHome copy = *this;
  copy.update = value;
  return copy;
}

util::Task<fs::path> JavaHome::get(const std::string& id) const {
  return getWithIsSystem(id).map([](const Found& found) { return found.second; });
}

FoundTask JavaHome::getWithIsSystem(const std::string& id) const {
  if (update) return getWithIsSystem0(id);
  JavaHome self = *this;
  return getWithIsSystemIfInstalled(id).flatMap([self, id](const std::optional<Found>& installed) {
    // The first pass signals "not installed" by an empty optional, and that alone leads on to
    // providing.
    return installed ? FoundTask::point(*installed) : self.getWithIsSystem0(id);
  });
}

FoundTask JavaHome::getWithIsSystem0(const std::string& id) const {
  if (id == kSystem) {
    return system().flatMap([](const std::optional<fs::path>& home) {
      return home ? FoundTask::point({true, *home}) : failPlainly("No system JVM found");
    });
  }
  // "system|temurin:21" leaves "temurin:21" as the rest. The exact id "system" has no bar and was
  // handled above.
  if (id.starts_with(kSystemPrefix)) {
    JavaHome self = *this;
    std::string rest = id.substr(kSystemPrefix.size());
    return system().flatMap([self, rest](const std::optional<fs::path>& home) {
      // The rest goes through the full resolution again, including its installed-only pass unless
      // updating. Each round removes one prefix, so the recursion ends.
      return home ? FoundTask::point({true, *home}) : self.getWithIsSystem(rest);
    });
  }
  if (!cache) return failPlainly("No JVM cache passed");
  return cache->get(id).map([](const fs::path& home) { return Found{false, home}; });
}

MaybeFound JavaHome::getWithIsSystemIfInstalled(const std::string& id) const {
  auto asSystem = [](const std::optional<fs::path>& home) {
    return home ? std::optional<Found>(Found{true, *home}) : std::nullopt;
  };
  if (id == kSystem) return system().map(asSystem);
  if (id.starts_with(kSystemPrefix)) {
    JavaHome self = *this;
    std::string rest = id.substr(kSystemPrefix.size());
    return system().flatMap([self, rest, asSystem](const std::optional<fs::path>& home) {
      return home ? MaybeFound::point(asSystem(home)) : self.getWithIsSystemIfInstalled(rest);
    });
  }
  // Both operands are const lvalues of one type, so this binds a reference and copies no cache.
  const std::optional<JvmCache>& installedCache = noUpdateCache ? noUpdateCache : cache;
  // Having no cache counts as nothing installed, not as a failure; the providing pass is the one
  // that reports it.
  if (!installedCache) return MaybeFound::point(std::nullopt);
  return installedCache->getIfInstalled(id).map([](const std::optional<fs::path>& home) {
    return home ? std::optional<Found>(Found{false, *home}) : std::nullopt;
  });
}

util::Task<std::optional<fs::path>> JavaHome::system() const {
  // With the system JVM disallowed, "system" fails in the providing pass as not found, while
  // "system|" ids move on to their rest.
  if (!allowSystem) return util::Task<std::optional<fs::path>>::point(std::nullopt);
  // The probe takes its own copies of the fields, so the delayed task does not refer back to this
  // object.
  SystemJvmProbe probe{getEnv, os, commandOutput};
  return util::Task<std::optional<fs::path>>::delay([probe] { return probe.find(); });
}

std::string JavaHome::toString() const {
  auto cacheText = [](const std::optional<JvmCache>& value) {
    return value ? "Some(" + value->toString() + ")" : std::string("None");
  };
  return "JavaHome(" + cacheText(cache) + ", " + (getEnv ? "Some(<function1>)" : "None") + ", " + os +
         ", DefaultCommandOutput, " + (allowSystem ? "true" : "false") + ", " + (update ? "true" : "false") + ", " +
         cacheText(noUpdateCache) + ")";
}

}  // namespace dirizada::jvm
