/*
 * Finds a JVM's home through a stack of caches: a file cache for downloads, an archive cache over
 * it, and a JVM cache over that, which gets an index when a version is known. One logger goes in
 * at the bottom and is also wrapped around the final lookup, so a caller's display covers the
 * whole operation.
 */
#include "brod/resolver_requests/dirizada_client.h"

#include <memory>

#include "brod/client/versions.h"
#include "dirizada/cache/archive_cache.h"
#include "dirizada/cache/cache_logger.h"
#include "dirizada/cache/file_cache.h"
#include "dirizada/cache/file_provider.h"
#include "dirizada/cache/loggers/refresh_logger.h"
#include "dirizada/jvm/java_home.h"
#include "dirizada/jvm/jvm_cache.h"
#include "dirizada/jvm/jvm_channel.h"
#include "dirizada/jvm/jvm_index.h"
#include "dirizada/platform_resolve.h"

namespace brod::resolver_requests {

using namespace dirizada;

DirizadaClient::Logger DirizadaClient::progressDisplay() { return cache::loggers::RefreshLogger::create(); }

std::filesystem::path DirizadaClient::resolveJavaHome(const std::string& jvmId,
                                                      const std::optional<std::string>& indexVersion,
                                                      const Logger& logger) {
  std::optional<std::string> version = indexVersion;
  // The caller's version wins; the build's default fills in only when none was given, and version
  // stays empty when both are absent.
  if (!version && client::Versions::dirizadaJvmIndexVersion) version = *client::Versions::dirizadaJvmIndexVersion;
  cache::FileCache downloads = cache::FileCache::apply().withLogger(logger);
  cache::ArchiveCache archives = cache::ArchiveCache::apply(std::make_shared<cache::FileCacheProvider>(downloads));
  jvm::JvmCache jvms = jvm::JvmCache::apply(archives);
  // A build without a default index version leaves only the ids that need
  // no index: the system JVM and archive URLs.
  if (version) {
    // The index goes through the same file cache and logger as the JVM's own download, and the
    // version selects which release of the central index module is read.
    jvms = jvms.withIndex(jvm::JvmIndex::load(jvm::fetchThrough(downloads, PlatformResolve::defaultRepositories()),
                                              jvm::JvmChannel::module(jvm::JvmChannel::centralModule(), *version),
                                              downloads.logger));
  }
  jvm::JavaHome homes = jvm::JavaHome::apply().withCache(jvms).withUpdate(true);
  // The lookup runs here, on the file cache's execution context; a failure leaves as an exception.
  return logger->using_().apply(homes.get(jvmId)).unsafeRun(downloads.ec());
}

}  // namespace brod::resolver_requests
