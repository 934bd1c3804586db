#include "dirizada/core/resolution_process.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "dirizada/containers/pointer_index.h"
#include "dirizada/core/validation.h"
#include "platform/concurrency.h"

namespace dirizada::core {

using util::Task;

namespace {

const ResolutionProcess::Continuation& applyContinuation() {
  static const ResolutionProcess::Continuation kApply =
      std::make_shared<const std::function<ResolutionProcess(const Resolution&)>>(
          [](const Resolution& resolution) { return ResolutionProcess::apply(resolution); });
  return kApply;
}

using ProjectEntry = Resolution::ProjectEntry;
using ProjectEntries = std::vector<ProjectEntry>;

// Whether a module comes twice among the keys of the entries; sorting
// pointers costs less than a hash set that allocates per key.
template <class Entries, class KeyOf>
bool anyModuleTwice(const Entries& entries, const KeyOf& keyOf) {
  std::vector<const Module*> modules;
  modules.reserve(entries.size());
  for (const auto& entry : entries) modules.push_back(keyOf(entry).first.get());
  std::sort(modules.begin(), modules.end());
  return std::adjacent_find(modules.begin(), modules.end()) != modules.end();
}

// What a project waits for before it can be added: its relocation target,
// or the parents and BOMs that complete it. Adds to `missing` those that
// are in neither cache; whether there are any.
bool waitsFor(const Resolution& resolution, const Project& project, OrderedKeys& missing) {
  if (const Dependency* relocation = ResolutionProcess::versionRelocation(project)) {
    const ModuleVersionRef target = relocation->moduleVersion();
    if (resolution.projectCache0().contains(target) || resolution.errorCache().contains(target)) return false;
    missing.add(target);
    return true;
  }
  return resolution.dependencyManagementMissing0(project, missing);
}

// One round over the entries: those that need nothing go in together, and
// `wait` is given each of the others, in their order; `missing` gets what
// those miss. Whether any went in. An entry that goes in or fails gives its
// key up to its record: a copy would touch the key's module and constraint
// twice more, long after a wide round read them.
//
// Their completions read only what is cached already, so adding them one
// by one would change nothing. Each is completed as soon as it is found
// ready, while what it was just read from is still in the processor's
// caches; what a completion raises waits until every requirement is known,
// as it would if all were completed after. None of them is cached, so
// adding them cannot fail. A project relocated to another version of its
// module goes in as its target's completed project, or with its target's
// errors. One whose properties make a coordinate act as a path goes in
// with that refusal as its error, as if its file held the path as written.
template <class Wait>
bool completeRound(Resolution& resolution, ProjectEntries& entries, OrderedKeys& missing, const Wait& wait) {
  Resolution::ProjectCache::Entries completed;
  std::vector<Resolution::ErrorEntry> failed;
  std::exception_ptr failure;
  missing = OrderedKeys();
  for (auto& entry : entries) {
    if (resolution.projectCache0().contains(entry.first)) continue;
    if (waitsFor(resolution, *entry.second.project, missing)) {
      wait(entry);
      continue;
    }
    if (const Dependency* relocation = ResolutionProcess::versionRelocation(*entry.second.project)) {
      if (const CachedProject* target = resolution.projectCache0().find(relocation->moduleVersion())) {
        completed.emplace_back(std::move(entry.first), *target);
      } else {
        failed.emplace_back(std::move(entry.first),
                            resolution.errorCache().find(relocation->moduleVersion())->messages);
      }
      continue;
    }
    if (failure) continue;
    if (completed.empty()) completed.reserve(entries.size());
    try {
      CachedProject project = resolution.completeProject(entry.second);
      completed.emplace_back(std::move(entry.first), std::move(project));
    } catch (const InvalidCoordinate& refused) {
      failed.emplace_back(std::move(entry.first), std::vector<std::string>{*refused.message()});
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  if (failed.empty() && completed.empty()) return false;
  if (!failed.empty()) resolution = resolution.addToErrorCache0(failed);
  if (!completed.empty()) resolution = resolution.addCompletedToProjectCache0(std::move(completed));
  return true;
}

std::string coordinatesOf(const ModuleVersion& key) { return key.first->repr() + ":" + key.second.asString(); }

// The errors of projects that wait only for each other: each names the
// chain it waits along, from itself to the first project met twice.
std::vector<Resolution::ErrorEntry> cycleErrors(const Resolution& resolution, const ProjectEntries& waiting) {
  std::unordered_map<ModuleVersion, const ProjectEntry*, ModuleVersionHash, ModuleVersionEqual> byKey;
  for (const ProjectEntry& entry : waiting) byKey.emplace(entry.first, &entry);
  std::vector<Resolution::ErrorEntry> errors;
  for (const ProjectEntry& entry : waiting) {
    std::vector<ModuleVersion> chain{entry.first};
    for (const ProjectEntry* at = &entry; at != nullptr;) {
      OrderedKeys missing;
      waitsFor(resolution, *at->second.project, missing);
      const ProjectEntry* next = nullptr;
      for (const ModuleVersion& key : std::move(missing).take()) {
        const auto found = byKey.find(key);
        if (found == byKey.end()) continue;
        next = std::find(chain.begin(), chain.end(), key) == chain.end() ? found->second : nullptr;
        chain.push_back(key);
        break;
      }
      at = next;
    }
    std::string path;
    for (const ModuleVersion& key : chain) path += (path.empty() ? "" : " -> ") + coordinatesOf(key);
    errors.emplace_back(entry.first,
                        std::vector<std::string>{"Parents, imported BOMs or relocations form a cycle: " + path});
  }
  return errors;
}

// Adds the fetched projects once nothing that completes them is missing.
// Those that wait go with the next Missing state and join the projects it
// fetches, so that every project waiting in a resolution is in one pool: a
// project whose parent or BOM is in the pool waits for it to be added
// instead of asking for it again, and projects that wait only for each
// other (a cycle of parents) fail, whatever else is resolved.
//
// `waited` are projects of that pool that the first round would find
// waiting still: nothing has been cached since they waited. They join the
// fetched ones that wait after it instead of being looked at again, which
// in a wide graph would read each of them from memory once more. Those
// that wait are moved out of `fetched`. What the waiting ones miss is kept
// from the last round, which added nothing after finding it.
ResolutionProcess complete(ProjectEntries& fetched, ProjectEntries waited, ResolutionProcess::Continuation continuation,
                           Resolution resolution) {
  OrderedKeys missing;
  ProjectEntries pending;
  bool progress = completeRound(resolution, fetched, missing, [&](ProjectEntry& entry) {
    if (pending.empty()) pending.reserve(fetched.size() + waited.size());
    pending.push_back(std::move(entry));
  });
  pending.insert(pending.end(), std::make_move_iterator(waited.begin()), std::make_move_iterator(waited.end()));
  // A first round over the waited ones too would have left in `missing`
  // what they miss: a round over all of them runs even when the first one
  // added nothing.
  bool again = progress || !waited.empty();
  while (again && !pending.empty()) {
    // The waiting ones stay in `pending`, in their order.
    std::size_t waiting = 0;
    again = completeRound(resolution, pending, missing, [&](ProjectEntry& entry) {
      if (&pending[waiting] != &entry) pending[waiting] = std::move(entry);
      ++waiting;
    });
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(waiting), pending.end());
  }
  if (pending.empty()) return ResolutionProcess::Continue{std::move(resolution), std::move(continuation)};

  // A key the pool holds is not asked for: its project goes in once what it
  // waits for does. Few keys are missing while many projects may wait, and
  // hashing a waiting project's key reads its module, which a wide round
  // has evicted: only keys of a missing key's module are looked up.
  std::vector<ModuleVersion> needed = std::move(missing).take();
  containers::PointerIndex neededModules(needed.size());
  for (const ModuleVersion& key : needed) neededModules.add(key.first.get());
  OrderedKeys answered;
  bool anyAnswered = false;
  for (const auto& entry : pending) {
    if (!neededModules.contains(entry.first.first.get())) continue;
    answered.add(entry.first);
    anyAnswered = true;
  }
  if (anyAnswered) std::erase_if(needed, [&](const ModuleVersion& key) { return answered.contains(key); });
  if (needed.empty()) {
    resolution = resolution.addToErrorCache0(cycleErrors(resolution, pending));
    return ResolutionProcess::Continue{std::move(resolution), std::move(continuation)};
  }
  return ResolutionProcess::Missing{std::move(needed), std::move(resolution), std::move(continuation),
                                    std::move(pending)};
}

// What follows the fetch of `state`'s missing keys that gave `results`;
// `waiting` are the state's waiting projects.
ResolutionProcess afterFetch(const ResolutionProcess::Missing& state, const std::vector<FetchEntry>& results,
                             ProjectEntries waiting) {
  const Resolution& current = state.current;
  std::vector<Resolution::ErrorEntry> errors;
  ProjectEntries successes;
  successes.reserve(results.size());
  // Keys come once in nearly every fetch; only a repeated one is looked for.
  const bool keysRepeat =
      anyModuleTwice(results, [](const FetchEntry& entry) -> const ModuleVersion& { return entry.first; });
  std::unordered_set<ModuleVersion, ModuleVersionHash> answered;
  for (const auto& [key, outcome] : results) {
    if (outcome.isRight()) {
      if (!keysRepeat || answered.insert(key).second) successes.emplace_back(key, outcome.right());
    } else if (!current.projectCache0().contains(key)) {
      errors.emplace_back(key, outcome.left());
    }
  }
  // Nearly every fetch fails nowhere: then the state stays as it is, and
  // the projects waiting from before still wait in the first round, since
  // only what that round completes can give them what they miss. An error
  // may be what one of them waited for: then all go through that round.
  if (errors.empty()) return complete(successes, std::move(waiting), state.continuation, current);
  successes.insert(successes.end(), std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
  return complete(successes, {}, state.continuation, current.addToErrorCache0(errors));
}

// Follows the states until the budget is spent or a fetch must complete;
// the fetch's completion resumes the same loop.
struct Runner : std::enable_shared_from_this<Runner> {
  Runner(ResolutionProcess state, FetchFunction fetch, std::int32_t budget, platform::ExecutionContext context)
      : state(std::move(state)), fetch(std::move(fetch)), budget(budget), context(std::move(context)) {}

  void resume() {
    try {
      while (true) {
        if (budget == 0) {
          promise.trySuccess(state.current());
          return;
        }
        if (budget > 0) --budget;
        if (const auto* done = state.done()) {
          promise.trySuccess(done->resolution);
          return;
        }
        // The Missing state stays until its fetch completes: nothing else
        // runs on this runner meanwhile.
        if (const auto* missing = state.missing()) {
          ResolutionProcess::fetchAll(missing->missing, fetch)
              .future(context)
              .onComplete(context, [self = shared_from_this()](const auto& outcome) {
                if (!outcome.isSuccess()) {
                  self->promise.tryFailure(outcome.failure());
                  return;
                }
                try {
                  self->state = std::move(*self->state.missing()).next0_(outcome.get());
                } catch (...) {
                  self->promise.tryFailure(std::current_exception());
                  return;
                }
                self->resume();
              });
          return;
        }
        // The state is moved, not copied: each state of the chain goes once
        // the next is made, and what it alone held passes on.
        ResolutionProcess next = std::move(state);
        while (const auto* continuing = next.continuing()) next = (*continuing->continuation)(continuing->current);
        state = std::move(next);
      }
    } catch (...) {
      promise.tryFailure(std::current_exception());
    }
  }

  ResolutionProcess state;
  FetchFunction fetch;
  std::int32_t budget;
  platform::ExecutionContext context;
  platform::Promise<Resolution> promise;
};

}  // namespace

const Dependency* ResolutionProcess::versionRelocation(const Project& project) {
  if (!project.relocated() || !project.variants().empty() || project.dependencies0().empty()) return nullptr;
  const auto& [variant, dependency] = project.dependencies0().front();
  // The reader puts the relocation first, under the empty configuration; a
  // version still holding a reference is left to the relocation dependency.
  if (!variant.isEmpty() || dependency->module() != project.module() || dependency->hasProperties()) return nullptr;
  if (dependency->versionConstraint() == version::VersionConstraint::fromVersion(project.version0())) return nullptr;
  return dependency.get();
}

ResolutionProcess ResolutionProcess::apply(const Resolution& resolution) {
  Resolution stepped = resolution.nextIfNoMissing();
  // Nothing missing yet not done: the steps stopped at their bound, and no
  // fetch can help; the resolution is reported as not done.
  if (stepped.isDone() || stepped.missingFromCache().empty()) return Done{std::move(stepped)};
  std::vector<ModuleVersion> missing = stepped.missingFromCache();
  return Missing{std::move(missing), std::move(stepped), applyContinuation()};
}

ResolutionProcess ResolutionProcess::Missing::next0_(const std::vector<FetchEntry>& results) const& {
  return afterFetch(*this, results, waiting);
}

ResolutionProcess ResolutionProcess::Missing::next0_(const std::vector<FetchEntry>& results) && {
  return afterFetch(*this, results, std::move(waiting));
}

const Resolution& ResolutionProcess::current() const {
  return std::visit(
      [](const auto& state) -> const Resolution& {
        if constexpr (std::is_same_v<std::decay_t<decltype(state)>, Done>) {
          return state.resolution;
        } else {
          return state.current;
        }
      },
      state_);
}

Task<Resolution> ResolutionProcess::run0(FetchFunction fetch, std::int32_t budget) const {
  return Task<Resolution>([start = *this, fetch = std::move(fetch), budget](const platform::ExecutionContext& context) {
    auto runner = std::make_shared<Runner>(start, fetch, budget, context);
    platform::Future<Resolution> result = runner->promise.future();
    runner->resume();
    return result;
  });
}

std::vector<std::vector<ModuleVersion>> ResolutionProcess::fetchBatches(const std::vector<ModuleVersion>& pairs) {
  // No module twice, as in nearly every fetch: nothing to choose between.
  if (!anyModuleTwice(pairs, [](const ModuleVersion& pair) -> const ModuleVersion& { return pair; })) return {pairs};
  std::vector<std::vector<ModuleVersion>> batches;
  std::vector<ModuleVersion> left = pairs;
  while (true) {
    // The groups in the order their module first appears.
    std::vector<std::vector<ModuleVersion>> groups;
    std::unordered_map<const Module*, std::size_t> groupOf;
    for (const ModuleVersion& pair : left) {
      const auto [at, added] = groupOf.emplace(pair.first.get(), groups.size());
      if (added) groups.emplace_back();
      groups[at->second].push_back(pair);
    }
    std::vector<ModuleVersion> chosen;
    std::vector<ModuleVersion> rest;
    for (const auto& group : groups) {
      const ModuleVersion* greatest = &group.front();
      for (auto pair = std::next(group.begin()); pair != group.end(); ++pair) {
        if (pair->second.compare(greatest->second) > 0) greatest = &*pair;
      }
      chosen.push_back(*greatest);
      for (const ModuleVersion& pair : group) {
        if (pair != *greatest) rest.push_back(pair);
      }
    }
    if (rest.empty()) {
      batches.push_back(batches.empty() ? left : std::move(chosen));
      return batches;
    }
    batches.push_back(std::move(chosen));
    left = std::move(rest);
  }
}

Task<std::vector<FetchEntry>> ResolutionProcess::fetchAll(const std::vector<ModuleVersion>& pairs,
                                                          const FetchFunction& fetch) {
  std::vector<std::vector<ModuleVersion>> batches = fetchBatches(pairs);
  // One batch, as in nearly every fetch: its entries are all the entries.
  if (batches.size() == 1) {
    return Task<std::vector<FetchEntry>>(
        [fetch, batch = std::move(batches.front())](const platform::ExecutionContext& context) {
          return Task<std::vector<FetchEntry>>::wrap([&] { return fetch(batch); }).future(context);
        });
  }
  Task<std::vector<FetchEntry>> all = Task<std::vector<FetchEntry>>::point({});
  for (std::vector<ModuleVersion>& batch : batches) {
    all = all.flatMap([fetch, batch = std::move(batch)](const std::vector<FetchEntry>& before) {
      return fetch(batch).map([before](const std::vector<FetchEntry>& fetched) {
        std::vector<FetchEntry> entries = before;
        entries.insert(entries.end(), fetched.begin(), fetched.end());
        return entries;
      });
    });
  }
  return all;
}

std::string ResolutionProcess::toString() const {
  if (const auto* state = missing()) {
    std::string keys;
    for (const ModuleVersion& key : state->missing) keys += (keys.empty() ? "" : ", ") + moduleVersionText(key);
    return "Missing(List(" + keys + "), " + state->current.toString() + ", <function1>)";
  }
  if (const auto* state = continuing()) return "Continue(" + state->current.toString() + ", <function1>)";
  return "Done(" + done()->resolution.toString() + ")";
}

bool ResolutionProcess::operator==(const ResolutionProcess& other) const {
  if (state_.index() != other.state_.index()) return false;
  if (const auto* state = missing()) {
    const auto* theirs = other.missing();
    return state->missing == theirs->missing && state->current == theirs->current &&
           state->continuation == theirs->continuation && state->waiting == theirs->waiting;
  }
  if (const auto* state = continuing()) {
    return state->current == other.continuing()->current && state->continuation == other.continuing()->continuation;
  }
  return done()->resolution == other.done()->resolution;
}

}  // namespace dirizada::core
