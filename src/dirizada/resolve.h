#pragma once
// Resolve: the resolution request of the front end. Root dependencies,
// repositories, mirrors, BOMs and options (ResolutionParams) become, when
// the task of `io` runs, a finished and validated Resolution, every file
// coming through the request's download cache. A run reads the mirror
// sources, builds one fetch function over the repositories they rewrite
// and the first state from the options, drives it to its fix point within
// the iteration budget, validates it and applies the rules.
//
// The request is an immutable value; every run of its task starts anew.
// Failures travel as the task's failure: resolution errors (validation,
// rules) are `error::ResolutionError`s, which `either` answers as values.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/cache/file_cache.h"
#include "dirizada/core/bom_dependency.h"
#include "dirizada/core/dependency.h"
#include "dirizada/core/repository.h"
#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_process.h"
#include "dirizada/error/resolution_error.h"
#include "dirizada/params/mirror.h"
#include "dirizada/params/mirror_conf_file.h"
#include "dirizada/params/resolution_params.h"
#include "dirizada/params/rule/unsatisfied_rule.h"
#include "dirizada/util/either.h"
#include "dirizada/util/task.h"
#include "dirizada/util/validation_nel.h"
#include "platform/concurrency.h"

namespace dirizada {

class Resolve {
 public:
  using DependencyPtr = std::shared_ptr<const core::Dependency>;
  using RepositoryPtr = std::shared_ptr<const core::Repository>;
  using ResolutionTask = util::Task<core::Resolution>;
  /// Wraps every driver run; compared by identity.
  using Through = std::shared_ptr<const std::function<ResolutionTask(const ResolutionTask&)>>;
  /// Rewrites the fetch function of each run; compared by identity.
  using TransformFetcher = std::shared_ptr<const std::function<core::FetchFunction(const core::FetchFunction&)>>;
  using Violation = std::shared_ptr<const error::conflict::UnsatisfiedRule>;
  using ErrorPtr = std::shared_ptr<const error::ResolutionError>;
  using RenderModuleVersion = error::ResolutionError::ConflictingDependencies::RenderModuleVersion;

  /// The fields in record order, each at its default but the cache.
  struct Fields {
    cache::FileCache cache;
    std::vector<DependencyPtr> dependencies;
    /// Tried in this order; `apply` puts the default repositories here.
    std::vector<RepositoryPtr> repositories;
    /// Mirror files read on each run, their mirrors after `mirrors`.
    std::vector<params::MirrorConfFile> mirrorConfFiles;
    /// `apply` puts the default mirrors here.
    std::vector<params::Mirror::MirrorPtr> mirrors;
    params::ResolutionParams resolutionParams = params::ResolutionParams::apply();
    Through throughOpt;
    TransformFetcher transformFetcherOpt;
    /// The state the first one is built from; else the engine's default.
    std::optional<core::Resolution> initialResolution;
    /// Configuration files read on each run, their "repositories.mirrors" last.
    std::vector<std::filesystem::path> confFiles;
    /// Carried only.
    bool preferConfFileDefaultRepositories = true;
    core::Resolution::MapDependencies mapDependenciesOpt;
    std::vector<DependencyPtr> bomDependencies;
    std::vector<std::pair<std::shared_ptr<const core::Module>, std::string>> bomModuleVersions;
    std::vector<core::BomDependency> boms;
    /// When present, every Maven repository's `checkModule`.
    std::optional<bool> gradleModuleSupport;
  };

  /// The process's default cache.
  static Resolve apply();
  static Resolve apply(cache::FileCache cache);
  explicit Resolve(Fields fields) : fields_(std::move(fields)) {}

  const Fields& fields() const { return fields_; }
  Resolve withCache(cache::FileCache value) const;
  Resolve withDependencies(std::vector<DependencyPtr> value) const;
  Resolve withRepositories(std::vector<RepositoryPtr> value) const;
  Resolve withResolutionParams(params::ResolutionParams value) const;
  Resolve withFields(Fields value) const { return Resolve(std::move(value)); }

  /// The roots that pass the parameters' exclusions, each carrying them.
  std::vector<DependencyPtr> finalDependencies() const;
  /// `mirrors`, then those of the mirror files, then those of the
  /// configuration files; a source that cannot be read raises.
  std::vector<params::Mirror::MirrorPtr> allMirrors0() const;
  /// The repositories, Gradle module support applied now; the mirrors
  /// read and applied, and each repeated repository dropped, when the task
  /// runs.
  util::Task<std::vector<RepositoryPtr>> finalRepositories() const;
  /// The fetch function over the final repositories and the cache's fetches.
  util::Task<core::FetchFunction> fetchVia() const;
  /// The BOMs of a run: the BOM dependencies, the module-version pairs, the BOMs.
  std::vector<core::BomDependency> allBoms() const;

  // ---- Record operations, over the 17 fields in order.

  /// Agrees with equality. Fields whose own hash would not (the cache, the
  /// repositories, the mirrors, the base state) count by their location,
  /// their number or their presence.
  std::int32_t hashCode() const;
  /// "Resolve(" + the fields' texts + ")", each field masking its secrets.
  std::string toString() const;
  /// Hooks by identity, repositories and mirrors by value where their kind
  /// has one.
  bool operator==(const Resolve& other) const;

  /// The full run: the validated resolution and the violations of `Warn` rules.
  util::Task<std::pair<core::Resolution, std::vector<Violation>>> ioWithConflicts() const;
  util::Task<core::Resolution> io() const;

  // ---- The first state and a driver run.

  /// The options of the parameters reaching the engine.
  static core::Resolution initialResolution(const std::vector<DependencyPtr>& dependencies,
                                            const params::ResolutionParams& params,
                                            const std::optional<core::Resolution>& initialResolution,
                                            const core::Resolution::MapDependencies& mapDependencies,
                                            const std::vector<core::BomDependency>& boms);
  /// The driver over the state within the budget, between the logger's
  /// init and stop when there is one.
  static ResolutionTask runProcess(const core::Resolution& initial, core::FetchFunction fetch,
                                   std::int32_t maxIterations, std::shared_ptr<cache::CacheLogger> logger);

  // ---- Validation and rules.

  /// The iteration, download and conflict checks, all of them run.
  static util::ValidationNel<ErrorPtr, core::Resolution> validate(const core::Resolution& resolution,
                                                                  const RenderModuleVersion& render);
  /// The module's repr, ":" and the version.
  static RenderModuleVersion defaultRender();

 private:
  RenderModuleVersion render() const;
  ResolutionTask run(const core::Resolution& resolution, const core::FetchFunction& fetch) const;
  ResolutionTask validate0(const core::Resolution& resolution) const;
  util::Task<std::pair<core::Resolution, std::vector<Violation>>> recurseOnRules(
      const core::Resolution& resolution, std::vector<params::ResolutionParams::RulePair> rules,
      core::FetchFunction fetch) const;
  static ResolutionTask validateAllRules(const core::Resolution& resolution,
                                         const std::vector<params::ResolutionParams::RulePair>& rules);

  Fields fields_;
};

/// The blocking runner of a request.
class ResolveTaskOps {
 public:
  explicit ResolveTaskOps(Resolve resolve) : resolve_(std::move(resolve)) {}
  /// Runs `io` on the context and waits: a resolution error as the error
  /// value; every other failure thrown.
  util::Either<Resolve::ErrorPtr, core::Resolution> either(const platform::ExecutionContext& context) const;

 private:
  Resolve resolve_;
};

}  // namespace dirizada
