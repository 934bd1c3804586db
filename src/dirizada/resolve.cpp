/*
 * Builds resolution requests and turns one into a task. The pure getters prepare the inputs:
 * filtered roots, mirrored repositories, BOMs and a fetch function. ioWithConflicts chains them
 * into a driver run, validation, the rules and a last rule check, where a failing step ends the
 * chain. io drops the rule violations from that result, and the blocking runner sorts the failures
 * into error values and exceptions. Tasks hold copies of the request, so they do not depend on the
 * object that made them.
 */
#include "dirizada/resolve.h"

#include "dirizada/cache/cache.h"
#include "dirizada/core/minimized_exclusions.h"
#include "dirizada/dirizada_env.h"
#include "dirizada/failures.h"
#include "dirizada/maven/maven_repository.h"
#include "dirizada/platform_resolve.h"

namespace dirizada {

Resolve Resolve::apply() { return apply(cache::Cache::defaultCache()); }

// Default repositories and mirrors are filled in here only; a request constructed directly from
// Fields has just what those fields hold.
Resolve Resolve::apply(cache::FileCache cache) {
  Fields fields;
  fields.cache = std::move(cache);
  fields.repositories = PlatformResolve::defaultRepositories();
  fields.mirrors = PlatformResolve::defaultMirrors();
  return Resolve(std::move(fields));
}

// Like the other with-methods, copies all fields and replaces one, so the request it is called on
// stays unchanged.
Resolve Resolve::withCache(cache::FileCache value) const {
  Fields fields = fields_;
  fields.cache = std::move(value);
  return Resolve(std::move(fields));
}

Resolve Resolve::withDependencies(std::vector<DependencyPtr> value) const {
  Fields fields = fields_;
  fields.dependencies = std::move(value);
  return Resolve(std::move(fields));
}

Resolve Resolve::withRepositories(std::vector<RepositoryPtr> value) const {
  Fields fields = fields_;
  fields.repositories = std::move(value);
  return Resolve(std::move(fields));
}

Resolve Resolve::withResolutionParams(params::ResolutionParams value) const {
  Fields fields = fields_;
  fields.resolutionParams = std::move(value);
  return Resolve(std::move(fields));
}

std::vector<Resolve::DependencyPtr> Resolve::finalDependencies() const {
  const core::MinimizedExclusions exclusions =
      core::MinimizedExclusions::apply(fields_.resolutionParams.fields().exclusions);
  std::vector<DependencyPtr> kept;
  for (const auto& dependency : fields_.dependencies) {
    const core::Module& module = *dependency->module();
    // A true answer means the module is kept; an excluded root is dropped without an error.
    if (!exclusions.apply(module.organization(), module.name())) continue;
    // Joined, not replaced: the dependency keeps its own exclusions and gains the request's.
    kept.push_back(dependency->withMinimizedExclusions(dependency->minimizedExclusions().join(exclusions)));
  }
  return kept;
}

std::vector<params::Mirror::MirrorPtr> Resolve::allMirrors0() const {
  std::vector<params::Mirror::MirrorPtr> mirrors = fields_.mirrors;
  for (const auto& file : fields_.mirrorConfFiles) {
    for (auto& mirror : file.mirrors()) mirrors.push_back(std::move(mirror));
  }
  for (const auto& file : fields_.confFiles) {
    for (auto& mirror : DirizadaEnv::confFileMirrors(file)) mirrors.push_back(std::move(mirror));
  }
  return mirrors;
}

util::Task<std::vector<Resolve::RepositoryPtr>> Resolve::finalRepositories() const {
  std::vector<RepositoryPtr> repositories = fields_.repositories;
  // Tests for presence, not for true: a present false is applied as well, while an absent value
  // leaves each repository's own setting. Repositories of other kinds pass through unchanged.
  if (fields_.gradleModuleSupport) {
    for (auto& repository : repositories) {
      if (const auto* maven = dynamic_cast<const maven::MavenRepository*>(repository.get())) {
        repository = maven->withCheckModule(*fields_.gradleModuleSupport);
      }
    }
  }
  // The task may run after this object is gone, so it captures a copy instead of "this".
  const Resolve self = *this;
  // Delayed so that the mirror files are read when the task runs, and a file that cannot be read
  // fails the task rather than this call.
  return util::Task<std::vector<RepositoryPtr>>::delay(
      [self, repositories] { return params::Mirror::replace(repositories, self.allMirrors0()); });
}

util::Task<core::FetchFunction> Resolve::fetchVia() const {
  const std::vector<cache::FileCache::Fetch> fetchs = fields_.cache.fetchs();
  return finalRepositories().map([fetchs](const std::vector<RepositoryPtr>& repositories) {
    // The first fetch is the main one and the others follow as extras: of a, b, c, a is passed
    // alone and b, c as the list. The cache must give at least one.
    return core::ResolutionProcess::fetch0(repositories, fetchs.front(), {fetchs.begin() + 1, fetchs.end()});
  });
}

std::vector<core::BomDependency> Resolve::allBoms() const {
  std::vector<core::BomDependency> boms;
  for (const auto& dependency : fields_.bomDependencies) boms.push_back(dependency->asBomDependency());
  for (const auto& [module, version] : fields_.bomModuleVersions) {
    // A pair holds only a module and a version text, so the text is turned into a constraint and
    // the configuration stays empty.
    boms.push_back(
        core::BomDependency{module, version::VersionConstraint::apply(version), core::Configuration::empty, false});
  }
  boms.insert(boms.end(), fields_.boms.begin(), fields_.boms.end());
  return boms;
}

Resolve::ResolutionTask Resolve::run(const core::Resolution& resolution, const core::FetchFunction& fetch) const {
  ResolutionTask task =
      runProcess(resolution, fetch, fields_.resolutionParams.fields().maxIterations, fields_.cache.logger);
  // The wrapper receives the task with the logger's init and stop already around it.
  return fields_.throughOpt ? (*fields_.throughOpt)(task) : task;
}

util::Task<std::pair<core::Resolution, std::vector<Resolve::Violation>>> Resolve::ioWithConflicts() const {
  const Resolve self = *this;
  return fetchVia().flatMap([self](const core::FetchFunction& fetched) {
    // Transformed once for each run of the task; the driver run and the rule step below then share
    // the same function.
    const core::FetchFunction fetch =
        self.fields_.transformFetcherOpt ? (*self.fields_.transformFetcherOpt)(fetched) : fetched;
    const core::Resolution initial =
        initialResolution(self.finalDependencies(), self.fields_.resolutionParams, self.fields_.initialResolution,
                          self.fields_.mapDependenciesOpt, self.allBoms());
    // The lambdas below capture the list by value, since they run after this function has
    // returned.
    const auto& rules = self.fields_.resolutionParams.actualRules();
    return self.run(initial, fetch)
        .flatMap([self](const core::Resolution& resolution) { return self.validate0(resolution); })
        .flatMap([self, rules, fetch](const core::Resolution& resolution) {
          return self.recurseOnRules(resolution, rules, fetch);
        })
        .flatMap([rules](const std::pair<core::Resolution, std::vector<Violation>>& outcome) {
          // Checks the rules again on the resolution that the rule step ended with. Only a failure
          // matters here; on success the earlier outcome is passed on, because the check's own
          // result lacks the violations.
          return validateAllRules(outcome.first, rules).map([outcome](const core::Resolution&) { return outcome; });
        });
  });
}

util::Task<core::Resolution> Resolve::io() const {
  return ioWithConflicts().map(
      [](const std::pair<core::Resolution, std::vector<Violation>>& outcome) { return outcome.first; });
}

util::Either<Resolve::ErrorPtr, core::Resolution> ResolveTaskOps::either(
    const platform::ExecutionContext& context) const {
  // attempt turns a failure into a value, so both kinds of failure can be told apart below.
  const util::Either<std::exception_ptr, core::Resolution> outcome = resolve_.io().attempt().unsafeRun(context);
  if (outcome.isRight()) return util::Right(outcome.right());
  if (Resolve::ErrorPtr error = resolutionErrorOf(outcome.left())) return util::Left(std::move(error));
  // Not a resolution error: rethrown as the original exception, with its type kept.
  std::rethrow_exception(outcome.left());
}

}  // namespace dirizada
