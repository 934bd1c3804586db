// GCC 12 at -O2 takes the exception_ptr of the Either a completed task moves
// on for possibly uninitialised. The report points into the standard headers
// once the task code is inlined here, so only a file-wide setting, ahead of
// the includes, silences it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "dirizada/cache/cache_logger.h"
#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "dirizada/fetch.h"
#include "dirizada/jvm/jvm_index.h"
#include "platform/failure.h"

namespace dirizada::jvm {

// Builds one configured Fetch up front and captures it by value in the returned function. Each
// call derives its own request from that copy with a single dependency, so calls do not add
// dependencies to one another.
ModuleFetch fetchThrough(const cache::FileCache& cache,
                         std::vector<std::shared_ptr<const core::Repository>> repositories) {
  Fetch fetch = Fetch::apply(cache).withRepositories(std::move(repositories));
  return [fetch](const std::shared_ptr<const core::Module>& module, const version::VersionConstraint& version) {
    return fetch.withDependencies({core::Dependency::apply({.module = module, .versionConstraint = version})})
        .ioResult()
        .map([module](const Fetch::Result& result) {
          FetchedModule fetched{result.files(), std::nullopt};
          const auto& reconciled = result.resolution.reconciledVersions();
          // The module can be missing from the reconciled versions. pickedVersion then stays empty
          // and fromModule logs "[unknown]" instead of failing.
          if (auto found = reconciled.find(module); found != reconciled.end()) {
            fetched.pickedVersion = found->second.asString();
          }
          return fetched;
        });
  };
}

// There are two layers of failure: a failed fetch fails the task itself, while files that hold no
// readable index give a Left inside a completed task. `load` depends on this split.
util::Task<util::Either<std::exception_ptr, JvmIndex>> JvmIndex::fromModule(
    const ModuleFetch& fetch, const JvmChannel::FromModule& channel, std::shared_ptr<cache::CacheLogger> logger,
    const std::optional<std::string>& os, const std::optional<std::string>& architecture) {
  // The platform names are settled here, before the fetch starts, and copied into the
  // continuation.
  std::string osName = os ? *os : JvmChannel::defaultOs();
  std::string cpuName = architecture ? *architecture : JvmChannel::defaultArchitecture();
  return fetch(channel.module, channel.version)
      .map([module = channel.module, logger = std::move(logger), osName, cpuName](const FetchedModule& fetched) {
        // The logger is dereferenced without a check, so callers must pass a real one.
        logger->use([&] { logger->pickedModuleVersion(module->repr(), fetched.pickedVersion.value_or("[unknown]")); });
        return fromFiles(fetched.files, osName, cpuName);
      });
}

util::Task<JvmIndex> JvmIndex::load(const ModuleFetch& fetch, const JvmChannel::FromModule& channel,
                                    std::shared_ptr<cache::CacheLogger> logger, const std::optional<std::string>& os,
                                    const std::optional<std::string>& architecture) {
  return fromModule(fetch, channel, std::move(logger), os, architecture)
      .flatMap([module = channel.module](const util::Either<std::exception_ptr, JvmIndex>& index) {
        // Only a Left from reading the files gets the "No index found in" message, with the
        // original error passed along. A failed fetch skips this step and keeps its own error.
        if (index.isRight()) return util::Task<JvmIndex>::point(index.right());
        return util::Task<JvmIndex>::fail(std::make_exception_ptr(
            platform::Failure(platform::kException, "No index found in " + module->repr(), index.left())));
      });
}

}  // namespace dirizada::jvm
