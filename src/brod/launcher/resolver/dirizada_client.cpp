#include "brod/launcher/resolver/dirizada_client.h"

#include <memory>

#include "dirizada/cache/archive_cache.h"
#include "dirizada/cache/cache_logger.h"
#include "dirizada/cache/file_cache.h"
#include "dirizada/cache/file_provider.h"
#include "dirizada/cache/loggers/refresh_logger.h"
#include "dirizada/jvm/java_home.h"
#include "dirizada/jvm/jvm_cache.h"

namespace brod::launcher::resolver {
namespace {

using namespace dirizada;

std::shared_ptr<cache::CacheLogger> progressLogger() { return cache::loggers::RefreshLogger::create(); }

}  // namespace

// The JVM index is fetched as a module through the resolver's front end.
// Until the front end is part of the module, the JVM cache has no index and
// ids that need one fail with its "no index" error; the system JVM and
// archive URLs need none.
std::filesystem::path DirizadaClient::resolveJavaHome(const std::string& jvmId,
                                                      const std::optional<std::string>& /*indexVersion*/) {
  std::shared_ptr<cache::CacheLogger> logger = progressLogger();
  cache::FileCache downloads = cache::FileCache::apply().withLogger(logger);
  cache::ArchiveCache archives = cache::ArchiveCache::apply(std::make_shared<cache::FileCacheProvider>(downloads));
  jvm::JvmCache jvms = jvm::JvmCache::apply(archives);
  jvm::JavaHome homes = jvm::JavaHome::apply().withCache(jvms).withUpdate(true);
  return cache::CacheLogger::Using(*logger).apply(homes.get(jvmId)).unsafeRun(downloads.ec());
}

}  // namespace brod::launcher::resolver
