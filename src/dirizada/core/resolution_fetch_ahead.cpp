#include "dirizada/core/resolution_fetch_ahead.h"

#include <algorithm>
#include <unordered_set>

#include "dirizada/core/profile.h"
#include "dirizada/core/project.h"
#include "dirizada/core/resolution_process.h"
#include "dirizada/version/version_interval.h"

namespace dirizada::core {

namespace {

// Parent chains are bounded where they are read; one longer than this, or
// a cycle, has its dependencies left to the rounds.
constexpr int kLongestChain = 64;

bool isOwn(const Project& project, const ModuleVersion& key) {
  return key.first == project.module() && key.second == version::VersionConstraint::fromVersion(project.version0());
}

// The parent the project waits for, unless it is the project itself.
const ModuleVersion* parentOf(const Project& project) {
  if (!project.parent0() || isOwn(project, project.parentKey())) return nullptr;
  return &project.parentKey();
}

bool isFollowedScope(const Configuration& scope) {
  return scope == Configuration::empty || scope == Configuration::compile || scope == Configuration::runtime;
}

// In a scope followed wherever the project is met, not optional.
bool isFollowed(const Configuration* scope, const Dependency& dependency) {
  return (scope == nullptr || isFollowedScope(*scope)) && !dependency.optional();
}

// One plain version, no property anywhere in the dependency.
bool hasPlainVersion(const Dependency& dependency) {
  if (dependency.hasProperties()) return false;
  const version::VersionConstraint& constraint = dependency.versionConstraint();
  return !constraint.latest() && constraint.preferred() &&
         constraint.interval() == version::VersionInterval::unbounded();
}

// A dependency that takes its version from the management above it.
bool namesNoVersion(const Dependency& dependency) {
  return !dependency.hasProperties() && dependency.versionConstraint().asString().empty();
}

bool managesInProfiles(const Project& project) {
  return std::any_of(project.profiles().begin(), project.profiles().end(),
                     [](const Profile& profile) { return !profile.dependencyManagement.empty(); });
}

bool importsBoms(const Project& project) {
  const auto isImport = [](const auto& entry) { return entry.first == Configuration::import; };
  if (std::any_of(project.dependencyManagement0().begin(), project.dependencyManagement0().end(),
                  [](const Project::Entry& entry) {
                    const Configuration* scope = entry.first.configuration();
                    return scope != nullptr && *scope == Configuration::import;
                  }))
    return true;
  return std::any_of(project.profiles().begin(), project.profiles().end(), [&](const Profile& profile) {
    return std::any_of(profile.dependencyManagement.begin(), profile.dependencyManagement.end(), isImport);
  });
}

}  // namespace

std::optional<FetchAhead::Answer> FetchAhead::take(const ModuleVersion& pair) {
  std::lock_guard lock(mutex_);
  auto [at, added] = pairs_.try_emplace(pair);
  if (added) return std::nullopt;
  return std::exchange(at->second, std::nullopt);
}

void FetchAhead::whenArrived(const ModuleVersion& pair, const Answer& answer, const platform::ExecutionContext& context,
                             std::optional<platform::Promise<Lookup::Result>> forRound) {
  answer.onComplete(context, [ahead = weak_from_this(), pair, context,
                              forRound = std::move(forRound)](const platform::Outcome<Lookup::Result>& outcome) {
    if (forRound) forRound->tryComplete(outcome);
    const std::shared_ptr<FetchAhead> self = ahead.lock();
    if (self && outcome.isSuccess()) self->arrived(pair, outcome.get(), context);
  });
}

void FetchAhead::arrived(const ModuleVersion& pair, const Lookup::Result& result,
                         const platform::ExecutionContext& context) {
  if (result.isLeft()) return;
  const ProjectPtr& project = result.right().project;
  std::vector<std::pair<ModuleVersion, Need>> next;
  if (const Dependency* relocation = ResolutionProcess::versionRelocation(*project)) {
    // It stands for its target: neither its parent nor its dependencies are asked for.
    const ModuleVersionRef target = relocation->moduleVersion();
    next.emplace_back(ModuleVersion(target.module, target.version), Need::certain);
  } else {
    std::lock_guard lock(mutex_);
    if (!arrived_.try_emplace(pair, project).second) return;
    const auto note = [&](const Configuration* scope, const Dependency& dependency, bool managing) {
      noteVersion(managing ? managedAt_ : namedAt_, scope, dependency, managing);
      if (dependency.minimizedExclusions().nonEmpty()) excluded_ = excluded_.join(dependency.minimizedExclusions());
    };
    for (const auto& [variant, dependency] : project->dependencies0()) {
      note(variant.configuration(), *dependency, false);
    }
    for (const auto& [variant, dependency] : project->dependencyManagement0())
      note(variant.configuration(), *dependency, true);
    for (const Profile& profile : project->profiles()) {
      for (const auto& [scope, dependency] : profile.dependencies) note(&scope, *dependency, false);
      for (const auto& [scope, dependency] : profile.dependencyManagement) note(&scope, *dependency, true);
    }
    if (const ModuleVersion* parent = parentOf(*project)) {
      next.emplace_back(*parent, Need::certain);
      parentPairs_.insert(*parent);
    }
    if (parentPairs_.contains(pair)) parents_.insert(project.get());
    for (const ProjectPtr& complete : chainsCompleted(pair, project)) {
      for (ModuleVersion& dependency : dependenciesAhead(*complete))
        next.emplace_back(std::move(dependency), Need::guessed);
    }
  }
  for (const auto& [key, need] : next) ahead(key, need, context);
}

std::vector<FetchAhead::ProjectPtr> FetchAhead::chainsCompleted(const ModuleVersion& pair, const ProjectPtr& project) {
  std::vector<ProjectPtr> candidates{project};
  if (const auto found = waiting_.find(pair); found != waiting_.end()) {
    candidates.insert(candidates.end(), found->second.begin(), found->second.end());
    waiting_.erase(found);
  }
  std::vector<ProjectPtr> complete;
  for (const ProjectPtr& candidate : candidates) {
    // Imported BOMs may manage any module: the rounds decide.
    const Project* at = candidate.get();
    bool undecided = importsBoms(*at);
    int length = 0;
    for (const ModuleVersion* parent = parentOf(*at); parent != nullptr && !undecided; parent = parentOf(*at)) {
      const auto found = arrived_.find(*parent);
      if (found == arrived_.end()) {
        waiting_[*parent].push_back(candidate);
        break;
      }
      at = found->second.get();
      undecided = importsBoms(*at) || ++length > kLongestChain;
    }
    if (!undecided && parentOf(*at) == nullptr) complete.push_back(candidate);
  }
  return complete;
}

std::vector<ModuleVersion> FetchAhead::dependenciesAhead(const Project& project) const {
  std::vector<ModuleVersion> dependencies;
  // A parent's dependencies count only as the projects below it inherit
  // them: a child's declaration of a module replaces its parent's.
  if (parents_.contains(&project)) return dependencies;
  std::unordered_set<const Module*> declared;
  const Project* at = &project;
  for (int length = 0; at != nullptr && length <= kLongestChain; ++length) {
    for (const auto& [variant, named] : at->dependencies0()) {
      if (!declared.insert(named->module().get()).second) continue;
      if (variant.configuration() == nullptr || !isFollowed(variant.configuration(), *named)) continue;
      const Dependency* dependency = named.get();
      // A dependency without a version takes it from the nearest
      // management of the chain; only a plain one is looked up ahead.
      if (namesNoVersion(*dependency)) dependency = managedInChain(project, *dependency);
      if (dependency == nullptr || !hasPlainVersion(*dependency) || !keptAsNamed(*dependency)) continue;
      const ModuleVersionRef key = dependency->moduleVersion();
      dependencies.emplace_back(key.module, key.version);
    }
    at = arrivedParent(*at);
  }
  return dependencies;
}

const Project* FetchAhead::arrivedParent(const Project& project) const {
  const ModuleVersion* parent = parentOf(project);
  if (parent == nullptr) return nullptr;
  const auto found = arrived_.find(*parent);
  return found != arrived_.end() ? found->second.get() : nullptr;
}

const Dependency* FetchAhead::managedInChain(const Project& project, const Dependency& dependency) const {
  const Project* at = &project;
  for (int length = 0; at != nullptr && length <= kLongestChain; ++length) {
    if (managesInProfiles(*at)) return nullptr;
    for (const auto& [variant, managed] : at->dependencyManagement0()) {
      if (managed->module() != dependency.module()) continue;
      return isFollowed(variant.configuration(), *managed) ? managed.get() : nullptr;
    }
    at = arrivedParent(*at);
  }
  return nullptr;
}

void FetchAhead::noteVersion(Versions& versions, const Configuration* scope, const Dependency& dependency,
                             bool managing) {
  const bool followed = isFollowed(scope, dependency);
  // A dependency the resolution does not follow competes with none, nor
  // does one that takes its version from management; a managed one may
  // take a followed one out.
  if (!managing && (!followed || namesNoVersion(dependency))) return;
  const Module* module = dependency.module().get();
  if (!followed || dependency.hasProperties()) {
    versions[module] = std::nullopt;
    return;
  }
  const auto [at, added] = versions.try_emplace(module, dependency.versionConstraint().asString());
  if (!added && at->second != dependency.versionConstraint().asString()) at->second = std::nullopt;
}

bool FetchAhead::keptAsNamed(const Dependency& dependency) const {
  for (const Versions* versions : {&managedAt_, &namedAt_}) {
    const auto found = versions->find(dependency.module().get());
    if (found != versions->end() && found->second != dependency.versionConstraint().asString()) return false;
  }
  return excluded_.apply(dependency.module()->organization(), dependency.module()->name());
}

void FetchAhead::ahead(const ModuleVersion& pair, Need need, const platform::ExecutionContext& context) {
  // The answer is in the table before the lookup starts: a lookup answered
  // at once calls back into this one, and a round may ask meanwhile.
  platform::Promise<Lookup::Result> forRound;
  {
    std::lock_guard lock(mutex_);
    if (!pairs_.try_emplace(pair, forRound.future()).second) return;
  }
  // A lookup that cannot start is a failed one: the round that joins it
  // makes its own.
  const Answer started = [&] {
    try {
      return lookUp_(pair, need).computation().future(context);
    } catch (...) {
      return Answer::failed(std::current_exception());
    }
  }();
  whenArrived(pair, started, context, std::move(forRound));
}

}  // namespace dirizada::core
