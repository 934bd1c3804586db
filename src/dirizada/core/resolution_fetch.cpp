// The standard fetch function: projects looked up over the repositories in
// order, with the further cache fetch functions as fallback passes, and
// "latest.integration" chosen over all repositories at once.

#include <atomic>
#include <iterator>
#include <memory>
#include <optional>

#include "dirizada/core/resolution_fetch_ahead.h"
#include "dirizada/core/resolution_process.h"
#include "dirizada/version/latest.h"

namespace dirizada::core {

using util::Left;
using util::Right;
using util::Task;

namespace {

using Lookup = util::EitherT<std::vector<std::string>, CachedProject>;
using Repositories = std::vector<std::shared_ptr<const Repository>>;
using ListingResult = Repository::Listing::Result;

// The found project, or the failure message after those of the
// repositories asked before. An answer there at once is taken at once: a
// resolution asks once per project, and a hand-off to the pool would cost
// more than many a lookup.
platform::Future<Lookup::Result> answerOf(const platform::Future<Repository::Found::Result>& answer,
                                          std::vector<std::string> before, const platform::ExecutionContext& context) {
  const auto withBefore = [before = std::move(before)](const Repository::Found::Result& found) {
    return found.leftMap([&](const std::string& message) {
      std::vector<std::string> all = before;
      all.push_back(message);
      return all;
    });
  };
  if (const auto* outcome = answer.ifCompleted(); outcome != nullptr && outcome->isSuccess()) {
    return platform::Future<Lookup::Result>::successful(withBefore(outcome->get()));
  }
  platform::Promise<Lookup::Result> promise;
  answer.onComplete(context, [promise, withBefore](const platform::Outcome<Repository::Found::Result>& outcome) {
    if (outcome.isSuccess()) {
      promise.trySuccess(withBefore(outcome.get()));
    } else {
      promise.tryFailure(outcome.failure());
    }
  });
  return promise.future();
}

platform::Future<Repository::Found::Result> ask(const Repository& repository,
                                                const std::shared_ptr<const Module>& module,
                                                const version::VersionConstraint& constraint,
                                                const Repository::CacheFetch& fetch,
                                                const platform::ExecutionContext& context) {
  return repository.findFromVersionConstraint(module, constraint, fetch).computation().future(context);
}

// A pass over the repositories once its first one has given `first`: each
// further one is asked once those before it have failed, and a failure
// carries one message per repository asked, in repository order.
Lookup restOfPass(Lookup first, const Repositories& repositories, const std::shared_ptr<const Module>& module,
                  const version::VersionConstraint& constraint, const Repository::CacheFetch& fetch) {
  Lookup result = std::move(first);
  for (auto repository = std::next(repositories.begin()); repository != repositories.end(); ++repository) {
    result = result.leftFlatMap(
        [repository = *repository, module, constraint, fetch](const std::vector<std::string>& messages) {
          const Repository::Found found = repository->findFromVersionConstraint(module, constraint, fetch);
          return Lookup(Task<Lookup::Result>([found, messages](const platform::ExecutionContext& context) {
            return answerOf(found.computation().future(context), messages, context);
          }));
        });
  }
  return result;
}

// One pass over the repositories: the first that answers wins. The first
// repository is asked when the pass runs, on the running thread.
Lookup repositoryPass(const Repositories& repositories, const std::shared_ptr<const Module>& module,
                      const version::VersionConstraint& constraint, const Repository::CacheFetch& fetch) {
  if (repositories.empty()) return Lookup::fromEither(Left(std::vector<std::string>{}));
  auto first = Lookup(Task<Lookup::Result>(
      [first = repositories.front(), module, constraint, fetch](const platform::ExecutionContext& context) {
        return answerOf(ask(*first, module, constraint, fetch, context), {}, context);
      }));
  return restOfPass(std::move(first), repositories, module, constraint, fetch);
}

// The lookup once the first pass is under way: its further repositories,
// then a pass per fallback function while none has found the project.
Lookup afterFirstPass(Lookup firstPass, const Repositories& repositories, const std::shared_ptr<const Module>& module,
                      const version::VersionConstraint& constraint,
                      const std::vector<Repository::CacheFetch>& further) {
  Lookup lookup = std::move(firstPass);
  for (const auto& fallback : further) {
    lookup = lookup.leftFlatMap([repositories, module, constraint, fallback](const std::vector<std::string>&) {
      return repositoryPass(repositories, module, constraint, fallback);
    });
  }
  return lookup;
}

// Each function tried on the artifact in turn; a failure reports the last one's message.
Repository::CacheFetch combined(Repository::CacheFetch primary, std::vector<Repository::CacheFetch> further) {
  return [primary = std::move(primary), further = std::move(further)](const util::Artifact& artifact) {
    auto result = primary(artifact);
    for (const auto& fallback : further) {
      result = result.leftFlatMap([fallback, artifact](const std::string&) { return fallback(artifact); });
    }
    return result;
  };
}

std::string noIntegrationVersion(const std::string& location) {
  return "No latest integration version found in " + location;
}

// The highest integration version over every listing, fetched from the
// repository that lists it (the first of equal ones).
Lookup integrationLookup(const Repositories& repositories, const std::shared_ptr<const Module>& module,
                         const version::VersionConstraint& constraint, const Repository::CacheFetch& primary,
                         const std::vector<Repository::CacheFetch>& further) {
  const Repository::CacheFetch listingFetch = combined(primary, further);
  std::vector<Task<ListingResult>> listings;
  for (const auto& repository : repositories)
    listings.push_back(repository->versions(module, listingFetch).computation());
  return Lookup(util::gather(std::move(listings)).flatMap([=](const std::vector<ListingResult>& results) {
    std::optional<std::size_t> selected;
    std::vector<std::optional<version::Version>> latest(results.size());
    for (std::size_t index = 0; index < results.size(); ++index) {
      if (results[index].isLeft()) continue;
      latest[index] = results[index].right().first.latest(version::Latest::Integration);
      if (latest[index] && (!selected || latest[index]->compare(*latest[*selected]) > 0)) selected = index;
    }
    const auto messagesFor = [&](const auto& forListed) {
      std::vector<std::string> messages;
      for (std::size_t index = 0; index < results.size(); ++index) {
        if (results[index].isLeft()) {
          messages.push_back(results[index].left());
        } else if (!latest[index]) {
          messages.push_back(noIntegrationVersion(results[index].right().second));
        } else {
          messages.push_back(forListed(index));
        }
      }
      return Task<Lookup::Result>::point(Left(std::move(messages)));
    };
    if (!selected) return messagesFor([](std::size_t) { return std::string(); });
    const version::Version chosen = *latest[*selected];
    if (!constraint.interval().contains(chosen)) {
      return messagesFor([&](std::size_t index) {
        const std::string prefix =
            "Latest integration " + latest[index]->toString() + " from " + results[index].right().second;
        return *latest[index] == chosen ? prefix + " not in " + constraint.interval().repr() : prefix + " not retained";
      });
    }
    const auto& repository = repositories[*selected];
    Repository::Found found = repository->find0(module, chosen, primary);
    for (const auto& fallback : further) {
      found = found.leftFlatMap([repository, module, chosen, fallback](const std::string&) {
        return repository->find0(module, chosen, fallback);
      });
    }
    const std::size_t position = *selected;
    const std::size_t count = repositories.size();
    return found
        .leftMap([position, count](const std::string& message) {
          std::vector<std::string> messages(count);
          messages[position] = message;
          return messages;
        })
        .computation();
  }));
}

}  // namespace

util::EitherT<std::vector<std::string>, CachedProject> ResolutionProcess::fetchOne(
    const std::vector<std::shared_ptr<const Repository>>& repositories, const std::shared_ptr<const Module>& module,
    const version::VersionConstraint& constraint, const Repository::CacheFetch& primary,
    const std::vector<Repository::CacheFetch>& further) {
  if (constraint.latest() == version::Latest::Integration) {
    return integrationLookup(repositories, module, constraint, primary, further);
  }
  return afterFirstPass(repositoryPass(repositories, module, constraint, primary), repositories, module, constraint,
                        further);
}

namespace {

struct Sources {
  Repositories repositories;
  Repository::CacheFetch primary;
  std::vector<Repository::CacheFetch> further;
  /// Null when nothing is looked up ahead.
  std::shared_ptr<FetchAhead> ahead;
  /// `further` as a guess ahead runs it: each pass only once some other
  /// lookup has gone past the first.
  std::vector<Repository::CacheFetch> furtherForGuesses;

  Lookup lookUp(const std::shared_ptr<const Module>& module, const version::VersionConstraint& constraint) const {
    return ResolutionProcess::fetchOne(repositories, module, constraint, primary, further);
  }
  Lookup lookUpGuess(const std::shared_ptr<const Module>& module, const version::VersionConstraint& constraint) const {
    return ResolutionProcess::fetchOne(repositories, module, constraint, primary, furtherForGuesses);
  }
};

// The lookup started ahead, or the pair's own lookup when that found nothing
// or failed: the round reports its own errors, as it would have without it.
Lookup joined(const FetchAhead::Answer& early, const std::shared_ptr<const Sources>& sources,
              const ModuleVersion& pair) {
  const auto ahead = Lookup(Task<Lookup::Result>([early](const platform::ExecutionContext& context) {
    platform::Promise<Lookup::Result> answer;
    early.onComplete(context, [answer](const platform::Outcome<Lookup::Result>& outcome) {
      answer.trySuccess(outcome.isSuccess() ? outcome.get() : Lookup::Result(Left(std::vector<std::string>{})));
    });
    return answer.future();
  }));
  return ahead.leftFlatMap(
      [sources, pair](const std::vector<std::string>&) { return sources->lookUp(pair.first, pair.second); });
}

// Every pair's lookup started in list order, as `fetchOne` runs it. The
// first repository is asked at once; the project it finds is the answer
// then and there, and only a pair it does not find builds the rest of its
// lookup, which goes on from that first answer. A pair looked up ahead joins
// that lookup; what a lookup that did not answer at once finds is followed
// ahead.
platform::Future<std::vector<Lookup::Result>> lookUpEach(const std::shared_ptr<const Sources>& shared,
                                                         const std::vector<ModuleVersion>& pairs,
                                                         const platform::ExecutionContext& context) {
  const Sources& sources = *shared;
  std::vector<std::optional<Lookup::Result>> found(pairs.size());
  // The lookups still to go, in the order of their pairs. They start only
  // once the first repository has been asked for every pair, so that no
  // pair's further lookup asks a repository before a later pair's first ask.
  std::vector<Lookup> toGo;
  for (std::size_t index = 0; index < pairs.size(); ++index) {
    const auto& [module, constraint] = pairs[index];
    if (sources.ahead) {
      if (std::optional<FetchAhead::Answer> early = sources.ahead->take(pairs[index])) {
        if (const auto* outcome = early->ifCompleted();
            outcome != nullptr && outcome->isSuccess() && outcome->get().isRight()) {
          found[index].emplace(outcome->get());
        } else {
          toGo.push_back(joined(*early, shared, pairs[index]));
        }
        continue;
      }
    }
    if (sources.repositories.empty() || constraint.latest() == version::Latest::Integration) {
      toGo.push_back(sources.lookUp(module, constraint));
      continue;
    }
    const platform::Future<Repository::Found::Result> answer =
        ask(*sources.repositories.front(), module, constraint, sources.primary, context);
    if (const auto* outcome = answer.ifCompleted();
        outcome != nullptr && outcome->isSuccess() && outcome->get().isRight()) {
      found[index].emplace(Right(outcome->get().right()));
      continue;
    }
    const auto firstAnswer = Lookup(Task<Lookup::Result>(
        [answer](const platform::ExecutionContext& context) { return answerOf(answer, {}, context); }));
    toGo.push_back(afterFirstPass(restOfPass(firstAnswer, sources.repositories, module, constraint, sources.primary),
                                  sources.repositories, module, constraint, sources.further));
  }
  if (toGo.empty()) {
    std::vector<Lookup::Result> results;
    results.reserve(found.size());
    for (std::optional<Lookup::Result>& result : found) results.push_back(std::move(*result));
    return platform::Future<std::vector<Lookup::Result>>::successful(std::move(results));
  }
  std::vector<platform::Future<Lookup::Result>> all;
  all.reserve(pairs.size());
  auto next = toGo.begin();
  for (std::size_t index = 0; index < pairs.size(); ++index) {
    if (found[index]) {
      all.push_back(platform::Future<Lookup::Result>::successful(std::move(*found[index])));
      continue;
    }
    all.push_back((next++)->computation().future(context));
    if (sources.ahead) sources.ahead->follow(pairs[index], all.back(), context);
  }
  return util::gatherStarted(all, context);
}

}  // namespace

FetchFunction ResolutionProcess::fetch0(std::vector<std::shared_ptr<const Repository>> repositories,
                                        Repository::CacheFetch primary, std::vector<Repository::CacheFetch> further,
                                        Ahead ahead) {
  auto sources =
      std::make_shared<Sources>(Sources{std::move(repositories), std::move(primary), std::move(further), nullptr, {}});
  if (ahead == Ahead::nextRounds) {
    // The lookups ahead hold the sources weakly: they stop with the fetch function.
    sources->ahead = std::make_shared<FetchAhead>(
        [sources = std::weak_ptr<const Sources>(sources)](const ModuleVersion& pair, FetchAhead::Need need) {
          const std::shared_ptr<const Sources> live = sources.lock();
          if (!live) return Lookup::fromEither(Left(std::vector<std::string>{}));
          return need == FetchAhead::Need::guessed ? live->lookUpGuess(pair.first, pair.second)
                                                   : live->lookUp(pair.first, pair.second);
        });
    // A pass after the first may reach the network (by default it is the
    // one that downloads); a guess goes that far only once the resolution
    // has, so that one its cache answers whole asks no server for a guess.
    auto pastFirstPass = std::make_shared<std::atomic<bool>>(false);
    for (Repository::CacheFetch& fallback : sources->further) {
      sources->furtherForGuesses.push_back([pastFirstPass, fallback](const util::Artifact& artifact) {
        if (!pastFirstPass->load(std::memory_order_relaxed))
          return util::EitherT<std::string, std::string>::fromEither(Left(std::string("left to the rounds")));
        return fallback(artifact);
      });
      fallback = [pastFirstPass, fallback = std::move(fallback)](const util::Artifact& artifact) {
        pastFirstPass->store(true, std::memory_order_relaxed);
        return fallback(artifact);
      };
    }
  }
  return [sources = std::shared_ptr<const Sources>(std::move(sources))](const std::vector<ModuleVersion>& given) {
    // One copy of the pairs serves both steps: each copy of a key touches
    // its module and its constraint, which a large round has long evicted.
    auto pairs = std::make_shared<const std::vector<ModuleVersion>>(given);
    // One step pairs every outcome with its key, not one per lookup.
    return Task<std::vector<Lookup::Result>>([sources, pairs](const platform::ExecutionContext& context) {
             return lookUpEach(sources, *pairs, context);
           })
        .map([pairs](const std::vector<Lookup::Result>& outcomes) {
          std::vector<FetchEntry> entries;
          entries.reserve(pairs->size());
          for (std::size_t index = 0; index < pairs->size(); ++index)
            entries.emplace_back((*pairs)[index], outcomes[index]);
          return entries;
        });
  };
}

}  // namespace dirizada::core
