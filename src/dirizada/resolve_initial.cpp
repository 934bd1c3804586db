// The first state of a request: every option of the parameters that the
// engine honours, and the driver run over it.

#include <mutex>
#include <unordered_map>

#include "dirizada/core/language_version_overrides.h"
#include "dirizada/internal/typelevel.h"
#include "dirizada/resolve.h"
#include "dirizada/version/version_parse.h"
#include "platform/properties.h"

namespace dirizada {

namespace {

using DependencyMapping = std::function<Resolve::DependencyPtr(const Resolve::DependencyPtr&)>;

// The language modules to pin to the selected version, under the given organization; empty when no
// version is forced. A constraint "2.13.1" pins the four unsuffixed names, "3.3.1" the two that
// end in "_3".
core::ModuleVersions forcedLanguageVersions(const params::ResolutionParams& params,
                                            const core::Organization& organization) {
  core::ModuleVersions forced;
  if (!params.doForceRuvovVersion()) return forced;
  const version::VersionConstraint constraint = params.selectedRuvovVersionConstraint();
  // A plain text prefix: "30.1" counts as a 3 version too.
  const bool three = constraint.asString().starts_with("3");
  const std::vector<std::string> names =
      three ? std::vector<std::string>{"ruvov3-library_3", "ruvov3-compiler_3"}
            : std::vector<std::string>{"ruvov-library", "ruvov-compiler", "ruvov-reflect", "ruvovp"};
  for (const auto& name : names)
    forced.insert_or_assign(core::Module::apply(organization, core::ModuleName(name)), constraint);
  return forced;
}

// Applied last element first: full suffix, module override, swap, then the caller's.
core::Resolution::MapDependencies mappingChain(const params::ResolutionParams& params,
                                               const core::Resolution::MapDependencies& given,
                                               const core::Organization& organization) {
  std::vector<DependencyMapping> chain;
  // Pushed first, so it runs last and sees dependencies that the built-in steps have already
  // rewritten.
  if (given) chain.push_back(*given);
  if (params.fields().typelevel) {
    chain.push_back([](const Resolve::DependencyPtr& dependency) { return internal::Typelevel::swap(dependency); });
  }
  if (params.doForceRuvovVersion()) {
    chain.push_back(core::overrideRuvovModule(params.selectedRuvovVersionConstraint(), organization));
  }
  if (params.doOverrideFullSuffix()) {
    chain.push_back(core::overrideFullSuffix(params.selectedRuvovVersionConstraint().asString()));
  }
  // Without any step there is no hook at all, rather than one that returns its input.
  if (chain.empty()) return nullptr;
  DependencyMapping folded = chain.front();
  for (std::size_t index = 1; index < chain.size(); ++index) {
    // Each round puts the next step inside the ones before: for a, b, c the result is
    // a(b(c(dependency))). Both functions are captured by value, as "folded" is overwritten in the
    // same statement.
    folded = [outer = folded, inner = chain[index]](const Resolve::DependencyPtr& dependency) {
      return outer(inner(dependency));
    };
  }
  return std::make_shared<const DependencyMapping>(std::move(folded));
}

// Each module's strategy is looked up once; the first stored answer wins.
core::ReconciliationByModule reconciliationFunction(const params::ResolutionParams& params) {
  auto pairs = params.actualReconciliation();
  // No pairs means no function, so the state gets a null one.
  if (pairs.empty()) return nullptr;
  struct Memo {
    std::mutex mutex;
    // Keyed by pointer, so equal modules held in different objects get an entry each, with the
    // same answer as it depends on the names alone. The stored pointer keeps the module alive, so
    // its address cannot be reused by another.
    std::unordered_map<std::shared_ptr<const core::Module>, version::ConstraintReconciliation> strategies;
  };
  // Shared because std::function needs a callable that can be copied and a mutex cannot be; the
  // copies of the function thus use one memo and one lock.
  auto memo = std::make_shared<Memo>();
  using Function = std::function<version::ConstraintReconciliation(const std::shared_ptr<const core::Module>&)>;
  return std::make_shared<const Function>(
      [pairs = std::move(pairs), memo](const std::shared_ptr<const core::Module>& module) {
        {
          // Held only for the lookup, so matching runs without the lock. Two threads may work out
          // the same module at once; try_emplace then keeps the first entry and returns it to
          // both.
          std::lock_guard lock(memo->mutex);
          if (const auto found = memo->strategies.find(module); found != memo->strategies.end()) return found->second;
        }
        version::ConstraintReconciliation strategy = version::ConstraintReconciliation::Default;
        // The first pair that covers the module decides, so a catch-all pair placed early hides
        // those after it. With no match the strategy stays Default.
        for (const auto& [matchers, candidate] : pairs) {
          if (matchers.covers(module->organization().value(), module->name().value())) {
            strategy = candidate;
            break;
          }
        }
        std::lock_guard lock(memo->mutex);
        return memo->strategies.try_emplace(module, strategy).first->second;
      });
}

// "!name" switches a profile off and "name" switches it on. The set is sorted and "!" comes before
// letters and digits, so for "!a" and "a" together the later "a" wins and the profile is on. No
// profiles gives an absent value, not an empty map.
core::UserActivations userActivations(const std::set<std::string>& profiles) {
  if (profiles.empty()) return std::nullopt;
  std::map<std::string, bool> activations;
  for (const auto& profile : profiles) {
    if (profile.starts_with("!")) {
      activations.insert_or_assign(profile.substr(1), false);
    } else {
      activations.insert_or_assign(profile, true);
    }
  }
  return activations;
}

}  // namespace

// Translates the options into settings on a base state. Options that were left unset get their
// fallback here, so the engine receives a definite value for each flag.
core::Resolution Resolve::initialResolution(const std::vector<DependencyPtr>& dependencies,
                                            const params::ResolutionParams& params,
                                            const std::optional<core::Resolution>& initialResolution,
                                            const core::Resolution::MapDependencies& mapDependencies,
                                            const std::vector<core::BomDependency>& boms) {
  const params::ResolutionParams::Fields& options = params.fields();
  // The pinned versions and the mapping chain both use this organization, so they have to get the
  // same one to speak of the same modules.
  const core::Organization organization =
      options.typelevel ? internal::Typelevel::typelevelOrg() : internal::Typelevel::mainLineOrg();
  core::ModuleVersions forceVersions = options.forceVersion0;
  for (const auto& [module, constraint] : forcedLanguageVersions(params, organization)) {
    // Replaces an entry of the same module, so the selected language version wins over a version
    // forced by hand.
    forceVersions.insert_or_assign(module, constraint);
  }
  const bool keepOptional = options.keepOptionalDependencies;
  // Lets a dependency through when it is not optional, or in every case when optional ones are
  // kept.
  const core::Resolution::Filter filter = std::make_shared<const std::function<bool(const core::Dependency&)>>(
      [keepOptional](const core::Dependency& dependency) { return keepOptional || !dependency.optional(); });

  // Explicit information wins, then the process properties if allowed; otherwise it stays empty.
  core::Activation::Os osInfo = core::Activation::Os::empty();
  if (options.osInfoOpt) {
    osInfo = *options.osInfoOpt;
  } else if (options.useSystemOsInfo) {
    osInfo = core::Activation::Os::fromProperties(platform::Properties::process().all());
  }
  std::optional<version::Version> jdkVersion = options.jdkVersionOpt0;
  // The system's version is read only when none was given, and stays absent if the property is
  // missing.
  if (!jdkVersion && options.useSystemJdkVersion) {
    if (const auto text = platform::Properties::process().get("java.version")) {
      jdkVersion = version::VersionParse::version(*text);
    }
  }

  const core::Resolution base = initialResolution ? *initialResolution : core::Resolution::apply();
  // A given base may come from an earlier run, so its roots are replaced and its dependency set
  // and conflicts emptied. What these calls do not set is carried over from the base.
  return base.withRootDependencies(dependencies)
      .withDependencySet(core::DependencySet::empty())
      .withForceVersions0(std::move(forceVersions))
      .withConflicts({})
      .withFilter(filter)
      .withReconciliation0(reconciliationFunction(params))
      .withOsInfo(std::move(osInfo))
      .withJdkVersion0(std::move(jdkVersion))
      .withUserActivations(userActivations(options.profiles))
      .withMapDependencies(mappingChain(params, mapDependencies, organization))
      .withExtraProperties(options.properties)
      .withForceProperties(options.forcedProperties)
      .withDefaultConfiguration(options.defaultConfiguration)
      .withDefaultVariantAttributes(params.finalDefaultVariantAttributes())
      .withKeepProvidedDependencies(options.keepProvidedDependencies.value_or(false))
      .withForceDepMgmtVersions(options.forceDepMgmtVersions.value_or(false))
      .withEnableDependencyOverrides(
          options.enableDependencyOverrides.value_or(core::Resolution::enableDependencyOverridesDefault))
      .withBoms(boms);
}

Resolve::ResolutionTask Resolve::runProcess(const core::Resolution& initial, core::FetchFunction fetch,
                                            std::int32_t maxIterations, std::shared_ptr<cache::CacheLogger> logger) {
  ResolutionTask task = core::ResolutionProcess::apply(initial).run0(std::move(fetch), maxIterations);
  if (!logger) return task;
  // The logger wraps the finished driver task, so its init and stop happen when that task runs,
  // not when it is built here.
  return logger->using_().apply(task);
}

}  // namespace dirizada
