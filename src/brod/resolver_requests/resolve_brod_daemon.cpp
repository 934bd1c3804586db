/*
 * Turns the daemon's single dependency into the files of its class path in two stages: a
 * resolution over the daemon's repositories, then a fetch of the artifacts that resolution names.
 * Both stages use the same file cache and logger. Each answers with either an error or a result,
 * and an error is thrown at once in the launcher's form, so nothing is fetched after a failed
 * resolution.
 */
#include "brod/client/build_info.h"
#include "brod/resolver_requests/dirizada_client.h"
#include "dirizada/artifacts.h"
#include "dirizada/cache/file_cache.h"
#include "dirizada/maven/maven_repository.h"
#include "dirizada/platform_resolve.h"
#include "dirizada/resolve.h"
#include "platform/env.h"
#include "platform/failure.h"
#include "platform/properties.h"
#include "platform/text.h"
#include "vado/path.h"

namespace brod::resolver_requests {
namespace {

using namespace dirizada;

std::shared_ptr<const core::Dependency> daemonDependency() {
  std::string version(client::BuildInfo::brodVersion.value_or(""));
  return core::Dependency::apply(
      {.module = core::Module::apply(core::Organization("com.qarvent"), core::ModuleName("brod-runner-daemon_3")),
       .versionConstraint = version::VersionConstraint::apply(version)});
}

// The launcher's users read the resolver's own type name first; the report
// of the failure that carries it adds the launcher's.
platform::Failure launcherFailure(const platform::Failure& error) {
  // An error of type a.B with the message "c" becomes a kException failure reading "a.B: c";
  // without a message the text ends after the colon and space.
  return platform::Failure(platform::kException, error.typeName() + ": " + error.message().value_or(""));
}

}  // namespace

std::vector<std::shared_ptr<const core::Repository>> DirizadaClient::daemonRepositories(
    const std::optional<std::string>& localTestRepo) {
  std::vector<std::shared_ptr<const core::Repository>> repositories;
  if (localTestRepo) {
    // Where the separator is ":", the value "/m1:/m2" gives two repositories in that order, placed
    // ahead of the defaults. Each path is turned into a URI, the form in which the Maven
    // repository takes its root.
    for (const std::string& entry : platform::split(*localTestRepo, platform::pathListSeparator())) {
      repositories.push_back(maven::MavenRepository::apply(vado::Path::apply(entry).toURI()));
    }
  }
  const auto& defaults = PlatformResolve::defaultRepositories();
  // The shared default list is copied from, not changed; without a local value the result is the
  // defaults alone.
  repositories.insert(repositories.end(), defaults.begin(), defaults.end());
  return repositories;
}

std::vector<std::filesystem::path> DirizadaClient::resolveBrodDaemon(const Logger& logger) {
  cache::FileCache downloads = cache::FileCache::apply().withLogger(logger);
  const platform::ExecutionContext& context = platform::ExecutionContext::global();
  Resolve resolve = Resolve::apply(downloads)
                        .withDependencies({daemonDependency()})
                        .withRepositories(daemonRepositories(platform::getEnv("BROD_LOCAL_TEST_REPO")));
  auto resolution = ResolveTaskOps(resolve).either(context);
  // right() may be used below only because a left value has thrown here. There is no catch around
  // either stage, so an exception raised outside the returned value passes on without the
  // launcher's wording.
  if (resolution.isLeft()) throw launcherFailure(*resolution.left());
  auto fetched =
      ArtifactsTaskOps(Artifacts::apply(downloads).withResolutions({resolution.right()})).eitherResult(context);
  if (fetched.isLeft()) throw launcherFailure(*fetched.left());
  std::vector<std::filesystem::path> classPath;
  // Only the file of each pair is kept, in the order the fetch lists them, which becomes the
  // class-path order.
  for (const auto& [artifact, file] : fetched.right().artifacts()) classPath.push_back(file);
  return classPath;
}

}  // namespace brod::resolver_requests
