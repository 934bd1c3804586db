// What a state answers about the dependencies it holds: their final
// dependencies, the versions retained, the errors, a stable order and the
// artifacts to download.

#include <algorithm>
#include <deque>

#include "dirizada/containers/pointer_index.h"
#include "dirizada/core/publication.h"
#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_views.h"
#include "dirizada/core/validation.h"
#include "platform/failure.h"

namespace dirizada::core {

using util::Left;
using util::Right;

namespace {

// Two empty lists: the final dependencies of a dependency not followed,
// which stay none, and of one whose project is not fetched yet.
const Resolution::DependencyList kNotFollowed;
// settles() tells this list from kNotFollowed by its address, so the two must stay separate
// objects although both are empty.
const Resolution::DependencyList kNotFetched;

}  // namespace

// Answers either a list, or no list and the cached project to compute it from. The caller must
// hold memoMutex, since memoAt and memo are read here while computeFinalDependencies may be adding
// to them on another thread.
Resolution::KnownFinalDependencies Resolution::knownFinalDependencies(const Dependency& dependency) const {
  if (!dependency.transitive()) return {&kNotFollowed};
  if (const DependencyList* known = finalDependenciesCache().find(&dependency)) return {known};
  // memoAt gives the position of the entry in memo. A hit means memo has been created, so it can
  // be dereferenced without a null check. The pointer handed out is to the list itself, which the
  // entry's shared handle owns, so it stays good when memo grows and moves its entries.
  if (const std::size_t at = views().memoAt.find(&dependency); at != containers::PointerIndex::npos) {
    return {(*views().memo)[at].second.get()};
  }
  const CachedProject* cached = projectCache0().find(dependency.moduleVersion());
  if (cached == nullptr) return {&kNotFetched};
  return {nullptr, cached};
}

// False for an error as well as for a project not fetched yet. Reachability notes such a node as
// unsettled, and the graph that extends it looks the node up again. A dependency that is not
// transitive settles at once, with its empty list.
bool Resolution::settles(const SharedFinalDependencies& followed) {
  return followed.isRight() && followed.right() != &kNotFetched;
}

const FinalDependenciesContext& Resolution::finalDependenciesContext() const {
  return views().finalDependenciesContext.get([this] {
    return FinalDependenciesContext{defaultConfiguration(),     defaultVariantAttributes(), projectLookup(),
                                    keepProvidedDependencies(), forceDepMgmtVersions(),     enableDependencyOverrides(),
                                    impl_->inheritedProperties};
  });
}

Resolution::SharedFinalDependencies Resolution::sharedFinalDependencies(const Dependency& dependency) const {
  KnownFinalDependencies known;
  {
    // Held for the lookup alone: computeFinalDependencies takes the same mutex at its end, and
    // other threads can go on reading the memo while the list is computed.
    std::lock_guard lock(views().memoMutex);
    known = knownFinalDependencies(dependency);
  }
  if (known.list != nullptr) return Right(known.list);
  return computeFinalDependencies(dependency, *known.project);
}

Resolution::SharedFinalDependencies Resolution::computeFinalDependencies(const Dependency& dependency,
                                                                         const CachedProject& cached) const {
  // The memo keeps a handle of each dependency it computed for.
  DependencyPtr handle = dependency.shared_from_this();
  // Substituting the project's properties, and those passed down with the
  // dependency, may make a coordinate a path: that is this dependency's
  // error, as the project's would be had its file held the path as written.
  FinalDependencies computed = [&]() -> FinalDependencies {
    // Just this call is covered: an InvalidCoordinate thrown later, by the filter or by
    // mapDependencies, passes through to the caller.
    try {
      return finalDependencies(handle, cached.project, finalDependenciesContext());
    } catch (const InvalidCoordinate& refused) {
      return Left(VariantError(VariantError::InvalidCoordinate{*refused.message()}));
    }
  }();
  // An error returns before the memo is reached, so it is not remembered: asking again for the
  // same dependency computes it again.
  if (computed.isLeft()) return Left(std::make_shared<const VariantError>(computed.left()));
  // The list made is the one kept: what it follows moves up in place.
  DependencyList followed = std::move(computed).takeRight();
  // The write position never passes the read position, so no handle is overwritten before it is
  // read. Of [a, b, c] with b optional and no filter, a stays at 0, c moves to 1, and the one
  // place left over is erased. Until something is left out a handle moves onto itself, which
  // std::shared_ptr allows.
  std::size_t kept = 0;
  for (DependencyPtr& next : followed) {
    // A filter replaces the optional check and is not added to it: with one set, an optional
    // dependency stays if the filter accepts it.
    if (!(filter() ? (*filter())(*next) : !next->optional())) continue;
    followed[kept++] = mapDependencies() ? (*mapDependencies())(next) : std::move(next);
  }
  followed.erase(followed.begin() + static_cast<std::ptrdiff_t>(kept), followed.end());
  auto shared = std::make_shared<const DependencyList>(std::move(followed));
  // Threads that computed the same list at once all answer the one kept.
  std::lock_guard lock(views().memoMutex);
  // The index entry and the memo entry must be added together under one lock, as the number memoAt
  // gives is the position in memo. The handle stored beside the list keeps the dependency alive,
  // so its address, which is the key, cannot pass to another one.
  auto& memo = views().memo;
  if (memo == nullptr) memo = std::make_shared<FinalDependenciesCache::Entries>();
  const auto [at, isNew] = views().memoAt.add(&dependency);
  if (isNew) memo->emplace_back(std::move(handle), std::move(shared));
  // When another thread stored its list first, the one computed here is discarded and that
  // thread's is answered, so callers can compare lists by pointer.
  return Right((*memo)[at].second.get());
}

// The result at i belongs to the dependency at from + i. `from` must not exceed the number of
// dependencies, or the unsigned subtraction in the reserve wraps around.
std::vector<Resolution::SharedFinalDependencies> Resolution::sharedFinalDependenciesOfEach(
    std::span<const Dependency* const> dependencies, std::size_t from) const {
  std::vector<SharedFinalDependencies> found;
  found.reserve(dependencies.size() - from);
  // What to compute, each dependency once and from its cached project, and
  // where the same one recurs; their places hold null until computed.
  std::vector<std::pair<std::size_t, const CachedProject*>> unknown;
  // Numbers the dependencies in step with `unknown`, so a number from here is also a position
  // there. With from = 0 and [A, B, A], none known, `unknown` holds places 0 and 1, and `repeats`
  // holds (2, 0): place 2 copies place 0.
  containers::PointerIndex scheduled;
  std::vector<std::pair<std::size_t, std::size_t>> repeats;
  {
    // One lock serves the whole lookup, and it must be released before the computing below, which
    // locks again for each list.
    std::lock_guard lock(views().memoMutex);
    for (std::size_t index = from; index < dependencies.size(); ++index) {
      const KnownFinalDependencies known = knownFinalDependencies(*dependencies[index]);
      found.push_back(Right(known.list));
      if (known.list != nullptr) continue;
      const auto [number, isNew] = scheduled.add(dependencies[index]);
      if (isNew) {
        unknown.emplace_back(index - from, known.project);
      } else {
        repeats.emplace_back(index - from, unknown[number].first);
      }
    }
  }
  for (const auto& [place, cached] : unknown)
    found[place] = computeFinalDependencies(*dependencies[from + place], *cached);
  // Has to come after every computation, since the first places hold null until then. Copying also
  // gives a repeated dependency the same error as its first place, where asking again would
  // compute the error anew.
  for (const auto& [repeat, first] : repeats) found[repeat] = found[first];
  return found;
}

// Copies the shared list or error, so the caller owns what it gets and may change it.
FinalDependencies Resolution::finalDependencies0(const DependencyPtr& dependency) const {
  const SharedFinalDependencies followed = sharedFinalDependencies(*dependency);
  if (followed.isLeft()) return Left(*followed.left());
  return Right(*followed.right());
}

FinalDependencies Resolution::dependenciesOf0(const DependencyPtr& dependency, bool withRetainedVersions,
                                              bool withReconciledVersions, bool withFallbackConfiguration) const {
  FinalDependencies followed = finalDependencies0(dependency);
  if (followed.isLeft() || (!withRetainedVersions && !withFallbackConfiguration)) return followed;
  DependencyList rewritten;
  for (const DependencyPtr& next : followed.right()) {
    rewritten.push_back(updated(next, withRetainedVersions, withReconciledVersions, withFallbackConfiguration, false));
  }
  return Right(std::move(rewritten));
}

// Has three kinds of answer: the project's configurations, an empty map when there is no project
// to ask, and null when the project has variants. Callers have to tell null from empty.
const Project::ConfigurationMap* Resolution::declaredConfigurations(const Dependency& dependency) const {
  static const Project::ConfigurationMap kNone;
  // A module in conflict has no reconciled version: like a project not
  // fetched yet, it offers no configurations.
  const auto reconciled = reconciledVersions().find(dependency.module());
  if (reconciled == reconciledVersions().end()) return &kNone;
  // Looked up at the reconciled version, not the one the dependency asks for: if it asks for 1.0
  // and 1.2 was reconciled, the configurations are those of 1.2.
  const CachedProject* cached = projectCache0().find({dependency.module(), reconciled->second});
  if (cached == nullptr) return &kNone;
  if (!cached->project->variants().empty()) return nullptr;
  return &cached->project->configurations();
}

// No value means the project has variants; an empty set means no configurations are known or
// declared.
std::optional<ConfigurationSet> Resolution::configsOf(const Dependency& dependency) const {
  const Project::ConfigurationMap* declared = declaredConfigurations(dependency);
  if (declared == nullptr) return std::nullopt;
  ConfigurationSet configurations;
  for (const auto& [configuration, parents] : *declared) configurations.insert(configuration);
  return configurations;
}

namespace {

// The version of the project cached under each reconciled constraint; a
// missing project is an internal error unless `loose`, where the
// constraint's generated text stands in.
Resolution::RetainedVersions retained(const ModuleVersions& reconciled, const Resolution::ProjectCache& projects,
                                      bool loose) {
  Resolution::RetainedVersions versions;
  for (const auto& [module, constraint] : reconciled) {
    const CachedProject* cached = projects.find({module, constraint});
    if (cached != nullptr) {
      versions.emplace(module, cached->project->actualVersion0());
    } else if (loose) {
      versions.emplace(module, version::Version(constraint.generateString()));
    } else {
      // Reached through retainedVersions(), so whatever asks for strict retained versions can
      // throw here, updated() included.
      throw platform::Failure(platform::kRuntimeException,
                              "Cannot find " + module->toString() + ":" + constraint.asString() + " in projectCache");
    }
  }
  return versions;
}

}  // namespace

const Resolution::RetainedVersions& Resolution::retainedVersions() const {
  return views().retainedVersions.get([this] { return retained(reconciledVersions(), projectCache0(), false); });
}

// A view of its own, because it answers where the strict one throws: each reconciled module gets
// an entry, fetched or not.
const Resolution::RetainedVersions& Resolution::retainedVersionsLoose() const {
  return views().retainedVersionsLoose.get([this] { return retained(reconciledVersions(), projectCache0(), true); });
}

// Retained versions win when both version flags are set. A module without an entry, such as one in
// conflict, keeps the constraint it came with. With no flag set the same handle comes back.
Resolution::DependencyPtr Resolution::updated(const DependencyPtr& dependency, bool withRetainedVersions,
                                              bool withReconciledVersions, bool withFallbackConfiguration,
                                              bool loose) const {
  DependencyPtr result = dependency;
  if (withRetainedVersions) {
    const RetainedVersions& retained = loose ? retainedVersionsLoose() : retainedVersions();
    if (const auto version = retained.find(dependency->module()); version != retained.end()) {
      result = result->withVersionConstraint(version::VersionConstraint::fromVersion(version->second));
    }
  } else if (withReconciledVersions) {
    if (const auto constraint = reconciledVersions().find(dependency->module());
        constraint != reconciledVersions().end()) {
      result = result->withVersionConstraint(constraint->second);
    }
  }
  if (withFallbackConfiguration) {
    // The configurations are found by module, at its reconciled version, whatever constraint was
    // just written into the result.
    result = fallbackConfigIfNecessary(result, declaredConfigurations(*result), defaultConfiguration(),
                                       defaultVariantAttributes());
  }
  return result;
}

Resolution::DependencyList Resolution::minimizedDependencies(bool withRetainedVersions, bool withReconciledVersions,
                                                             bool withFallbackConfiguration) const {
  DependencyList result;
  DependencyHashSet seen;
  for (const Dependency* dependency : dependencySet().minimizedSet()) {
    DependencyPtr rewritten = updated(dependency->shared_from_this(), withRetainedVersions, withReconciledVersions,
                                      withFallbackConfiguration, false);
    // Checked after rewriting, because dependencies that differed may become equal, for example
    // two whose configurations fall back to the same one. The first stays, in the order of the
    // minimized set.
    if (seen.insert(rewritten).second) result.push_back(std::move(rewritten));
  }
  return result;
}

// Walks breadth first from the merged roots, so a dependency is listed before those first met
// through it. The parameter reconciledVersions hides the method of that name in this body.
Resolution::DependencyList Resolution::orderedDependencies0(bool keepOverrides, bool reconciledVersions) const {
  // Each dependency as the resolution held it, with the reconciled version,
  // and as listed, its configuration fallen back to one the project has.
  struct Queued {
    DependencyPtr held;
    DependencyPtr listed;
  };
  const auto queued = [this](const DependencyPtr& dependency) {
    DependencyPtr held = updated(dependency, false, true, false, false);
    DependencyPtr listed = updated(held, false, false, true, false);
    return Queued{std::move(held), std::move(listed)};
  };
  std::deque<Queued> queue;
  for (const DependencyPtr& root : merge0(processedRootDependencies(), forceVersions0(), reconciliation0()).merged) {
    queue.push_back(queued(withDefaultConfig(root, defaultConfiguration())));
  }
  DependencySet seen = DependencySet::empty();
  DependencyList emitted;
  while (!queue.empty()) {
    const Queued next = std::move(queue.front());
    queue.pop_front();
    const DependencyPtr key = keepOverrides ? next.listed : next.listed->clearOverrides();
    // The same dependency may be queued several times before its first copy is taken, so it is
    // checked again here, with the key that is really emitted.
    if (seen.covers(key)) continue;
    emitted.push_back(key);
    seen = seen.add({key});
    // Final dependencies depend on the part of the project a selector
    // selects, not on how it names that part: when the fallen-back name
    // selects the same part, the list the resolution computed for the held
    // dependency serves.
    const bool sameSelection = updated(next.listed, false, false, true, false) == next.listed;
    const SharedFinalDependencies children = sharedFinalDependencies(sameSelection ? *next.held : *next.listed);
    // The dependency itself is already emitted; an error just ends the walk below it.
    if (children.isLeft()) continue;
    for (const DependencyPtr& child : *children.right()) {
      Queued followed = queued(child);
      if (!seen.covers(followed.listed)) queue.push_back(std::move(followed));
    }
  }
  DependencyList result;
  result.reserve(emitted.size());
  for (const DependencyPtr& dependency : emitted) {
    // Versions are settled last, after the walk, which runs on reconciled ones because the project
    // cache is looked up by them. Asking for retained versions throws if a reconciled module has
    // no cached project.
    result.push_back(updated(dependency, !reconciledVersions, reconciledVersions, false, false));
  }
  return result;
}

std::vector<Resolution::ArtifactEntry> Resolution::dependencyArtifacts0(
    const std::optional<std::vector<Classifier>>& classifiers,
    const std::optional<VariantSelector::AttributesBased>& extraAttributes, bool classpathOrder) const {
  // Both ways ask for reconciled versions, since the project cache is looked up by them just
  // below; a retained version could miss its project.
  const DependencyList dependencies =
      classpathOrder ? orderedDependencies0(false, true) : minimizedDependencies(false, true, true);
  std::vector<ArtifactEntry> entries;
  for (const DependencyPtr& dependency : dependencies) {
    const CachedProject* cached = projectCache0().find(dependency->moduleVersion());
    if (cached == nullptr) continue;
    // Copied for each dependency, so that its own classifier does not carry over to the next.
    // Asked for [javadoc], a dependency with classifier sources gets [javadoc, sources]; with
    // nothing asked it gets [sources].
    std::optional<std::vector<Classifier>> asked = classifiers;
    if (const Classifier& own = dependency->publication()->classifier(); own.nonEmpty()) {
      if (!asked) asked.emplace();
      asked->push_back(own);
    }
    for (auto& [publication, artifact] : cached->source->artifacts(*dependency, *cached->project, asked)) {
      entries.emplace_back(dependency, std::move(publication), std::move(artifact));
    }
    // Adds to the artifacts above and does not replace them. The classifiers play no part here,
    // just the extra attributes.
    for (auto& [publication, artifact] :
         cached->source->moduleArtifacts(*dependency, *cached->project, extraAttributes)) {
      entries.emplace_back(dependency, std::move(publication), std::move(artifact));
    }
  }
  return entries;
}

std::vector<Resolution::ErrorEntry> Resolution::errors0() const {
  std::vector<std::pair<std::uint64_t, ErrorEntry>> cached;
  errorCache().forEach([&](const ModuleVersion& key, const CachedErrors& errors) {
    cached.push_back({errors.order, {key, errors.messages}});
  });
  // Sorted by the order number stored with each error, so the result does not depend on how the
  // cache is iterated.
  std::sort(cached.begin(), cached.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ErrorEntry> errors;
  for (auto& [order, entry] : cached) errors.push_back(std::move(entry));
  // These follow all the cached errors, each with one message and under the constraint the
  // dependency itself carries.
  for (const auto& [dependency, error] : transitiveDependenciesAndErrors().errors) {
    errors.push_back({{dependency->module(), dependency->versionConstraint()}, {error.message()}});
  }
  return errors;
}

}  // namespace dirizada::core
