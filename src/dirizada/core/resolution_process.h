#pragma once
// ResolutionProcess: the driver of a resolution. The engine steps a state
// only with what its caches hold; the driver fetches what it misses through
// a caller's fetch function, parents and imported BOMs before the projects
// they complete, and runs the state to its fix point within a budget.
//
// Three immutable states: Missing (projects to fetch first), Continue (the
// caches were filled; the engine goes on) and Done. `run0` follows them in
// a loop: a Missing state resumes it when its fetch completes, so no budget
// grows the stack.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dirizada/core/artifact_source.h"
#include "dirizada/core/module_version.h"
#include "dirizada/core/repository.h"
#include "dirizada/core/resolution.h"
#include "dirizada/util/either.h"
#include "dirizada/util/either_t.h"
#include "dirizada/util/task.h"

namespace dirizada::core {

/// The messages of a failed fetch (possibly none), or the fetched project.
using FetchOutcome = util::Either<std::vector<std::string>, CachedProject>;
using FetchEntry = std::pair<ModuleVersion, FetchOutcome>;
/// The driver's contract: no module twice in one call; one entry per pair,
/// matched by pair. A pair left without an entry stays missing.
using FetchFunction = std::function<util::Task<std::vector<FetchEntry>>(const std::vector<ModuleVersion>&)>;

class ResolutionProcess {
 public:
  using Continuation = std::shared_ptr<const std::function<ResolutionProcess(const Resolution&)>>;

  struct Missing {
    std::vector<ModuleVersion> missing;
    Resolution current;
    /// Called with the resolution holding the fetched results.
    Continuation continuation;
    /// Projects fetched before that wait for some of `missing`; they are
    /// added with the fetched ones.
    std::vector<Resolution::ProjectEntry> waiting = {};

    /// Errors recorded at once; the projects added once everything that
    /// completes them is cached, else a Missing state for that which holds
    /// them; projects that wait only for each other fail.
    ResolutionProcess next0_(const std::vector<FetchEntry>& results) const&;
    /// The same, the waiting projects moved out of this state.
    ResolutionProcess next0_(const std::vector<FetchEntry>& results) &&;
  };
  struct Continue {
    Resolution current;
    Continuation continuation;
  };
  struct Done {
    Resolution resolution;
  };

  ResolutionProcess(Missing state) : state_(std::move(state)) {}   // NOLINT: each state is a process
  ResolutionProcess(Continue state) : state_(std::move(state)) {}  // NOLINT: each state is a process
  ResolutionProcess(Done state) : state_(std::move(state)) {}      // NOLINT: each state is a process

  /// Done when the stepped resolution is; else Missing what it misses.
  static ResolutionProcess apply(const Resolution& resolution);

  const Resolution& current() const;
  const Missing* missing() const { return std::get_if<Missing>(&state_); }
  Missing* missing() { return std::get_if<Missing>(&state_); }
  const Continue* continuing() const { return std::get_if<Continue>(&state_); }
  const Done* done() const { return std::get_if<Done>(&state_); }

  /// The last resolution after at most `budget` units (one per Missing
  /// state, one per chain of Continue states); a negative budget has no
  /// limit, 0 gives the current resolution without fetching.
  util::Task<Resolution> run0(FetchFunction fetch, std::int32_t budget) const;

  /// The pairs fetched batch after batch, the entries concatenated.
  static util::Task<std::vector<FetchEntry>> fetchAll(const std::vector<ModuleVersion>& pairs,
                                                      const FetchFunction& fetch);
  /// Each module at most once per batch: the first batch takes each
  /// module's greatest constraint, the rest follow by the same rule; a list
  /// with no module twice is one batch, unchanged.
  static std::vector<std::vector<ModuleVersion>> fetchBatches(const std::vector<ModuleVersion>& pairs);

  /// What the standard fetch function looks up before a round asks for it.
  enum class Ahead {
    /// Nothing: each lookup waits for the round that needs it.
    nothing,
    /// As each project arrives, what the next rounds will ask for because
    /// of it: its parent, then the POMs of its dependencies that are
    /// followed as named, through the first cache policy alone until a
    /// lookup has gone past it (resolution_fetch_ahead.h).
    nextRounds,
  };
  /// The standard fetch function: every pair of a call looked up at once
  /// through `fetchOne`.
  static FetchFunction fetch0(std::vector<std::shared_ptr<const Repository>> repositories,
                              Repository::CacheFetch primary, std::vector<Repository::CacheFetch> further,
                              Ahead ahead = Ahead::nextRounds);
  /// Repositories in order, the first answer winning, each further cache
  /// fetch function a fallback pass over all of them; "latest.integration"
  /// takes the highest integration version over all repositories.
  static util::EitherT<std::vector<std::string>, CachedProject> fetchOne(
      const std::vector<std::shared_ptr<const Repository>>& repositories, const std::shared_ptr<const Module>& module,
      const version::VersionConstraint& constraint, const Repository::CacheFetch& primary,
      const std::vector<Repository::CacheFetch>& further);

  /// The relocation of a project to another version of its own module, else
  /// null. Such a project stands for its target: the resolution keeps the
  /// target's version and follows the target's dependencies, as though the
  /// target had been asked for. A relocation to another module stays a
  /// dependency on that module.
  static const Dependency* versionRelocation(const Project& project);

  /// "Missing(List(...), Resolution(...), <function1>)", "Continue(...)", "Done(...)".
  std::string toString() const;
  bool operator==(const ResolutionProcess& other) const;

 private:
  std::variant<Missing, Continue, Done> state_;
};

}  // namespace dirizada::core
