// The standard fetch function: projects looked up over the repositories in
// order, with the further cache fetch functions as fallback passes, and
// "latest.integration" chosen over all repositories at once.

#include <iterator>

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
platform::Future<Lookup::Result> answerOf(const Repository::Found& found, std::vector<std::string> before,
                                          const platform::ExecutionContext& context) {
  const auto withBefore = [before = std::move(before)](const Repository::Found::Result& answer) {
    return answer.leftMap([&](const std::string& message) {
      std::vector<std::string> all = before;
      all.push_back(message);
      return all;
    });
  };
  const platform::Future<Repository::Found::Result> answer = found.computation().future(context);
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

// One pass over the repositories: the first that answers wins; a failure
// carries one message per repository asked, in repository order. The first
// repository is asked when the pass runs, on the running thread; each
// further one once those before it have failed.
Lookup repositoryPass(const Repositories& repositories, const std::shared_ptr<const Module>& module,
                      const version::VersionConstraint& constraint, const Repository::CacheFetch& fetch) {
  if (repositories.empty()) return Lookup::fromEither(Left(std::vector<std::string>{}));
  auto result = Lookup(Task<Lookup::Result>(
      [first = repositories.front(), module, constraint, fetch](const platform::ExecutionContext& context) {
        return answerOf(first->findFromVersionConstraint(module, constraint, fetch), {}, context);
      }));
  for (auto repository = std::next(repositories.begin()); repository != repositories.end(); ++repository) {
    result = result.leftFlatMap(
        [repository = *repository, module, constraint, fetch](const std::vector<std::string>& messages) {
          const Repository::Found found = repository->findFromVersionConstraint(module, constraint, fetch);
          return Lookup(Task<Lookup::Result>([found, messages](const platform::ExecutionContext& context) {
            return answerOf(found, messages, context);
          }));
        });
  }
  return result;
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
  Lookup lookup = repositoryPass(repositories, module, constraint, primary);
  for (const auto& fallback : further) {
    lookup = lookup.leftFlatMap([repositories, module, constraint, fallback](const std::vector<std::string>&) {
      return repositoryPass(repositories, module, constraint, fallback);
    });
  }
  return lookup;
}

FetchFunction ResolutionProcess::fetch0(std::vector<std::shared_ptr<const Repository>> repositories,
                                        Repository::CacheFetch primary, std::vector<Repository::CacheFetch> further) {
  return [repositories = std::move(repositories), primary = std::move(primary),
          further = std::move(further)](const std::vector<ModuleVersion>& pairs) {
    std::vector<Task<Lookup::Result>> lookups;
    lookups.reserve(pairs.size());
    for (const ModuleVersion& pair : pairs) {
      lookups.push_back(fetchOne(repositories, pair.first, pair.second, primary, further).computation());
    }
    // One step pairs every outcome with its key, not one per lookup.
    return util::gather(std::move(lookups)).map([pairs](const std::vector<Lookup::Result>& outcomes) {
      std::vector<FetchEntry> entries;
      entries.reserve(pairs.size());
      for (std::size_t index = 0; index < pairs.size(); ++index) entries.emplace_back(pairs[index], outcomes[index]);
      return entries;
    });
  };
}

}  // namespace dirizada::core
