#pragma once
// Lookups started ahead of the rounds that will ask for them. A fetched
// project is not added to a resolution before its parent (or, for a
// relocation to another version of its module, its target) is cached, and
// its dependencies are asked for only in the round after the one that
// added it. Waiting for those rounds makes a chain of parents one round
// trip per round, each round held up by its slowest fetch, and leaves the
// download pool half empty at the end of every round. So as soon as a
// project arrives, what a round will ask for next is looked up through the
// same lookup as the round's, and the round joins that lookup instead of
// starting its own:
// - its parent, or the target of its relocation to another version;
// - once its chain of parents has arrived, the POMs of the dependencies it
//   declares or inherits that will be followed at the version they name,
//   or that the nearest management of the chain gives them: compile or
//   runtime scope, not optional, one plain version, no property; their module
//   neither managed nor depended on at another version or in another way by
//   a project met so far (a parent's management may change a dependency
//   below it; of two versions the resolution keeps one), and excluded by
//   none.
//
// The POMs of dependencies are guesses, and a guess can miss. Until some
// lookup of the resolution has gone past the first cache policy (by
// default, past the cache to the network), a guess is looked up through
// that first policy alone, and one it does not find is dropped. So a
// resolution the cache answers whole still reads ahead from the cache, and
// asks no server for a POM no round needs.
//
// What the rounds see stays the same: a project found ahead is the one the
// round's own lookup finds, from the same repositories through the same
// cache; a lookup ahead that fails is dropped and the round looks up for
// itself, so it reports its own errors. Each pair is looked up ahead at most
// once, never after a round asked for it, and nothing is started once the
// resolution has let go of its fetch function. What the fetch layer cannot
// see (the exclusions and forced versions of the resolution's own
// parameters, a dependency that loses to a higher version) can make a
// dependency's POM be looked up that no round asks for: one file more in
// the cache, never another result.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dirizada/core/artifact_source.h"
#include "dirizada/core/minimized_exclusions.h"
#include "dirizada/core/module_version.h"
#include "dirizada/util/either_t.h"
#include "platform/concurrency.h"

namespace dirizada::core {

class FetchAhead : public std::enable_shared_from_this<FetchAhead> {
 public:
  using Lookup = util::EitherT<std::vector<std::string>, CachedProject>;
  using Answer = platform::Future<Lookup::Result>;
  /// Why a pair is looked up ahead.
  enum class Need {
    /// The rounds will ask for it: a parent, the target of a relocation.
    certain,
    /// A dependency's POM, which a round may never ask for.
    guessed,
  };

  /// `lookUp` is the round's own lookup of one pair, given why it is made.
  explicit FetchAhead(std::function<Lookup(const ModuleVersion&, Need)> lookUp) : lookUp_(std::move(lookUp)) {}

  /// The lookup started ahead for a pair a round now asks for, else none.
  /// Either way the pair is the round's from then on.
  std::optional<Answer> take(const ModuleVersion& pair);
  /// Once the round's answer for the pair arrives, looks up ahead what it
  /// leads to.
  void follow(const ModuleVersion& pair, const Answer& answer, const platform::ExecutionContext& context) {
    whenArrived(pair, answer, context, {});
  }

 private:
  using ProjectPtr = std::shared_ptr<const Project>;

  /// `forRound`, when given, gets the answer before what it leads to is
  /// looked up.
  void whenArrived(const ModuleVersion& pair, const Answer& answer, const platform::ExecutionContext& context,
                   std::optional<platform::Promise<Lookup::Result>> forRound);
  void arrived(const ModuleVersion& pair, const Lookup::Result& result, const platform::ExecutionContext& context);
  /// Under the lock: the projects whose chain of parents the arrival of
  /// `project` completes (itself among them), once each.
  std::vector<ProjectPtr> chainsCompleted(const ModuleVersion& pair, const ProjectPtr& project);
  /// Under the lock: the POMs of the project's dependencies to look up ahead.
  std::vector<ModuleVersion> dependenciesAhead(const Project& project) const;
  /// Under the lock: the project's parent when it has arrived, else null.
  const Project* arrivedParent(const Project& project) const;
  /// Under the lock: the nearest managed entry of the dependency's module in
  /// the project's arrived chain, when it is followed; else null.
  const Dependency* managedInChain(const Project& project, const Dependency& dependency) const;
  /// The version each module is named at, none when two differ or one may
  /// change how it is followed.
  using Versions = std::unordered_map<const Module*, std::optional<std::string>>;
  static void noteVersion(Versions& versions, const Configuration* scope, const Dependency& dependency, bool managing);
  /// Under the lock: whether nothing met so far may change the dependency:
  /// a management or another dependency on its module at another version
  /// (the resolution keeps one), or an exclusion.
  bool keptAsNamed(const Dependency& dependency) const;
  /// Claims the pair and starts its lookup, unless it is claimed already.
  void ahead(const ModuleVersion& pair, Need need, const platform::ExecutionContext& context);

  std::function<Lookup(const ModuleVersion&, Need)> lookUp_;
  std::mutex mutex_;
  /// Every pair a round asked for or that was looked up ahead; the answer of
  /// those looked up ahead and not taken yet.
  std::unordered_map<ModuleVersion, std::optional<Answer>, ModuleVersionHash, ModuleVersionEqual> pairs_;
  /// The projects that arrived, by the pair they were looked up for.
  std::unordered_map<ModuleVersion, ProjectPtr, ModuleVersionHash, ModuleVersionEqual> arrived_;
  /// The pairs some arrived project names as its parent, and the projects
  /// that arrived for them.
  std::unordered_set<ModuleVersion, ModuleVersionHash, ModuleVersionEqual> parentPairs_;
  std::unordered_set<const Project*> parents_;
  /// Projects waiting for the arrival of a parent in their chain, by its pair.
  std::unordered_map<ModuleVersion, std::vector<ProjectPtr>, ModuleVersionHash, ModuleVersionEqual> waiting_;
  /// What the arrived projects manage and depend on, and what any of their
  /// dependencies or managed ones exclude.
  Versions managedAt_;
  Versions namedAt_;
  MinimizedExclusions excluded_ = MinimizedExclusions::zero();
};

}  // namespace dirizada::core
