// Whole resolutions through the driver, over in-memory repositories whose
// call logs show what was fetched, in which portions and from where.

#include "dirizada/core/resolution_process.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "support/memory_repository.h"

namespace dirizada::core {
namespace {

using testing_support::compileEntry;
using testing_support::dependency;
using testing_support::MemoryRepository;
using testing_support::module;
using testing_support::pom;
using testing_support::resolved;
using version::Version;
using version::VersionConstraint;

const platform::ExecutionContext& context() { return platform::ExecutionContext::global(); }

// The fetch function of the repositories, each call's pairs logged.
struct LoggedFetch {
  // The function handed out below holds a copy of this struct. Sharing the vector lets that copy
  // and the test's own object see one log; a plain member would leave the test's log empty.
  std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
  // Shared for the same reason: the copies must lock one mutex to guard their common log, and a
  // std::mutex member could not be copied at all.
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  FetchFunction inner;

  explicit LoggedFetch(std::vector<std::shared_ptr<const Repository>> repositories)
      : inner(ResolutionProcess::fetch0(std::move(repositories), testing_support::noCacheFetch(), {})) {}

  // A call is logged when the function is called, before the task it returns is run. The pairs a:2
  // and b:1 become the single entry "a:2 b:1", and an empty list becomes an empty string, so the
  // log's size is the number of calls.
  FetchFunction function() const {
    return [*this](const std::vector<ModuleVersion>& pairs) {
      std::string call;
      for (const auto& [module, constraint] : pairs) {
        call += (call.empty() ? "" : " ") + module->name().value() + ":" + constraint.asString();
      }
      {
        // The inner block ends the lock before the inner fetch is called, so no repository work is
        // done while the log is held.
        std::lock_guard lock(*mutex);
        calls->push_back(call);
      }
      return inner(pairs);
    };
  }
};

// One version each of a, b and c, where a needs b and b needs c. A dependency becomes known only
// when the project naming it has been fetched, so a full resolution from a takes three fetches in
// a row.
std::shared_ptr<MemoryRepository> chain() {
  auto repository = std::make_shared<MemoryRepository>("memory");
  repository->add(pom("a", "1", {compileEntry(dependency("b", "1"))}));
  repository->add(pom("b", "1", {compileEntry(dependency("c", "1"))}));
  repository->add(pom("c", "1"));
  return repository;
}

TEST(ResolutionProcess, EachMissingStateAndEachContinueChainCostsOneUnit) {
  const auto repository = chain();
  const Resolution start = Resolution::apply().withRootDependencies({dependency("a", "1")});
  // Fetching and going on take turns in using up the budget. Units 1, 3 and 5 fetch a, b and c,
  // and units 2, 4 and 6 carry the resolution forward. So 5 has all three cached but is not done,
  // and 6 is. A budget of -1 sets no limit and ends like 100.
  const struct {
    std::int32_t budget;
    std::size_t calls;
    std::size_t cached;
    bool done;
  } cases[] = {
      {0, 0, 0, false}, {1, 1, 1, false}, {2, 1, 1, false},  {3, 2, 2, false},
      {5, 3, 3, false}, {6, 3, 3, true},  {100, 3, 3, true}, {-1, 3, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.budget);
    // A new log for each row keeps the call count to one run, though the rows share the
    // repository.
    LoggedFetch fetch({repository});
    const Resolution last = ResolutionProcess::apply(start).run0(fetch.function(), c.budget).unsafeRun(context());
    EXPECT_EQ(fetch.calls->size(), c.calls);
    EXPECT_EQ(last.projectCache0().size(), c.cached);
    EXPECT_EQ(last.isDone(), c.done);
    if (c.budget == 0) {
      // Even with nothing to spend, the result is the start taken as far as it goes without
      // fetching, not the bare start.
      EXPECT_TRUE(last == start.nextIfNoMissing());
    }
    if (c.done) {
      EXPECT_EQ(resolved(last), (std::vector<std::string>{"a:1", "b:1", "c:1"}));
    }
  }
}

TEST(ResolutionProcess, AFinishedResolutionNeedsNoFetch) {
  LoggedFetch fetch({chain()});
  const ResolutionProcess process = ResolutionProcess::apply(Resolution::apply());
  // With no root dependencies nothing can be missing, so the process is already done before it
  // runs, and the run below hands the result back without touching the fetch function.
  ASSERT_NE(process.done(), nullptr);
  EXPECT_TRUE(process.run0(fetch.function(), 1).unsafeRun(context()).isDone());
  EXPECT_TRUE(fetch.calls->empty());
}

TEST(ResolutionProcess, BatchesTakeEachModuleOnceGreatestFirst) {
  const auto pair = [](const std::string& name, const std::string& version) {
    return ModuleVersion{module(name), VersionConstraint::apply(version)};
  };
  using Batches = std::vector<std::vector<ModuleVersion>>;
  // Two versions of one module never share a batch. The first batch takes the greatest of each
  // module, here m:2.0 beside n:1.0, and what remains forms the next one.
  EXPECT_EQ(ResolutionProcess::fetchBatches({pair("m", "1.0"), pair("m", "2.0"), pair("n", "1.0")}),
            (Batches{{pair("m", "2.0"), pair("n", "1.0")}, {pair("m", "1.0")}}));
  // Different modules keep the order they came in; the sorting concerns versions of the same
  // module, not names.
  EXPECT_EQ(ResolutionProcess::fetchBatches({pair("n", "1.0"), pair("m", "1.0")}),
            (Batches{{pair("n", "1.0"), pair("m", "1.0")}}));
  // The repeated m:3 counts once, so four pairs make three batches and not four.
  EXPECT_EQ(ResolutionProcess::fetchBatches({pair("m", "1"), pair("m", "2"), pair("m", "3"), pair("m", "3")}),
            (Batches{{pair("m", "3")}, {pair("m", "2")}, {pair("m", "1")}}));
  // One call per batch, strictly one after the other; an empty list is one call.
  LoggedFetch fetch({chain()});
  // The three pairs fall into two batches, a:2 with b:1 and then a:1. The entries come back in
  // batch order, not in the order of the request.
  const auto entries = ResolutionProcess::fetchAll({pair("a", "1"), pair("a", "2"), pair("b", "1")}, fetch.function())
                           .unsafeRun(context());
  EXPECT_EQ(*fetch.calls, (std::vector<std::string>{"a:2 b:1", "a:1"}));
  ASSERT_EQ(entries.size(), 3U);
  // Entry 0 is a:2, which the chain does not hold, so it is a failure in its own entry and does
  // not stop b:1 from being answered or the second batch from being asked.
  EXPECT_TRUE(entries[0].second.isLeft());
  EXPECT_TRUE(entries[1].second.isRight());
  (void)ResolutionProcess::fetchAll({}, fetch.function()).unsafeRun(context());
  // The call for the empty list is logged as an empty string, which tells it from the two calls
  // before it.
  EXPECT_EQ(fetch.calls->back(), "");
}

TEST(ResolutionProcess, AParentAnsweredInTheSameFetchIsNotAskedAgain) {
  auto repository = std::make_shared<MemoryRepository>("memory");
  repository->add(pom("parent", "1"));
  Project::Fields child = pom("child", "1").fields();
  child.parent0 = Project::Parent{module("parent"), Version("1")};
  repository->add(Project(child));
  LoggedFetch fetch({repository});
  // Naming the parent as a root too puts both projects among the first missing pairs, so one fetch
  // can answer the child together with what it waits for.
  const Resolution start =
      Resolution::apply().withRootDependencies({dependency("child", "1"), dependency("parent", "1")});
  const Resolution done = ResolutionProcess::apply(start).run0(fetch.function(), -1).unsafeRun(context());
  EXPECT_TRUE(done.isDone());
  EXPECT_TRUE(done.errorCache().empty());
  // A second entry here would mean that the child's need for its parent was asked for without
  // looking at the answers already in hand.
  EXPECT_EQ(*fetch.calls, (std::vector<std::string>{"child:1 parent:1"}));
}

TEST(ResolutionProcess, AParentFetchedFirstOrFailedLetsTheChildIn) {
  for (const bool parentExists : {true, false}) {
    SCOPED_TRACE(parentExists);
    auto repository = std::make_shared<MemoryRepository>("memory");
    // The parent alone names lib, so lib in the result shows that the child inherited the
    // dependency. Without the parent, nothing leads to lib, though the repository holds it in both
    // runs.
    if (parentExists) repository->add(pom("parent", "1", {compileEntry(dependency("lib", "1"))}));
    repository->add(pom("lib", "1"));
    Project::Fields child = pom("child", "1").fields();
    child.parent0 = Project::Parent{module("parent"), Version("1")};
    repository->add(Project(child));
    LoggedFetch fetch({repository});
    const Resolution done =
        ResolutionProcess::apply(Resolution::apply().withRootDependencies({dependency("child", "1")}))
            .run0(fetch.function(), -1)
            .unsafeRun(context());
    // A parent that cannot be found does not keep the resolution from finishing: the failure goes
    // to the error cache and counts as an answer, and the child is then added without it.
    EXPECT_TRUE(done.isDone());
    const std::vector<std::string> expected =
        parentExists ? std::vector<std::string>{"child:1", "lib:1"} : std::vector<std::string>{"child:1"};
    // The parent is fetched for what it passes on but is not itself a resolved dependency, so it
    // is absent from both lists.
    EXPECT_EQ(resolved(done), expected);
    EXPECT_EQ(done.errorCache().size(), parentExists ? 0U : 1U);
  }
}

TEST(ResolutionProcess, APairLeftOutIsAskedForAgain) {
  const auto repository = chain();
  // The flag and the counter live behind shared pointers because the lambda captures by value and
  // may be copied. The copies must agree on whether the first answer has been dropped.
  auto dropped = std::make_shared<bool>(false);
  const FetchFunction inner = ResolutionProcess::fetch0({repository}, testing_support::noCacheFetch(), {});
  auto calls = std::make_shared<int>(0);
  const FetchFunction forgetful = [=](const std::vector<ModuleVersion>& pairs) {
    ++*calls;
    // The repositories are asked on the first call as well, but the answers are replaced with an
    // empty list. The process sees neither a project nor an error for the pair, so the pair is
    // still missing.
    return inner(pairs).map([dropped](const std::vector<FetchEntry>& entries) {
      if (*dropped) return entries;
      *dropped = true;
      return std::vector<FetchEntry>{};
    });
  };
  const Resolution done = ResolutionProcess::apply(Resolution::apply().withRootDependencies({dependency("a", "1")}))
                              .run0(forgetful, -1)
                              .unsafeRun(context());
  EXPECT_TRUE(done.isDone());
  // One lost call for a, then one each for a, b and c. Fewer would mean that a missing answer was
  // taken for a failure or for an empty project.
  EXPECT_EQ(*calls, 4);
}

TEST(ResolutionProcess, APairAnsweredTwiceInOneFetchIsAddedOnce) {
  // The child waits for its parent, answered in the same fetch: a second
  // answer for either would be added again.
  auto repository = std::make_shared<MemoryRepository>("memory");
  repository->add(pom("parent", "1"));
  Project::Fields child = pom("child", "1").fields();
  child.parent0 = Project::Parent{module("parent"), Version("1")};
  repository->add(Project(child));
  const FetchFunction inner = ResolutionProcess::fetch0({repository}, testing_support::noCacheFetch(), {});
  const FetchFunction stuttering = [=](const std::vector<ModuleVersion>& pairs) {
    return inner(pairs).map([](const std::vector<FetchEntry>& entries) {
      // The copy is extended from the original list, not from itself, so growing it cannot
      // invalidate the iterators being read. Child and parent come out as child, parent, child,
      // parent.
      std::vector<FetchEntry> twice = entries;
      twice.insert(twice.end(), entries.begin(), entries.end());
      return twice;
    });
  };
  const Resolution done = ResolutionProcess::apply(Resolution::apply().withRootDependencies(
                                                       {dependency("child", "1"), dependency("parent", "1")}))
                              .run0(stuttering, -1)
                              .unsafeRun(context());
  // Two cached projects and no errors: the repeated answers neither add entries nor turn into
  // failures.
  EXPECT_EQ(done.projectCache0().size(), 2U);
  EXPECT_TRUE(done.errorCache().empty());
}

// Four fetched projects waiting for two parents that are not fetched yet;
// c4's parent is c1, one of the four.
struct WaitingForParents {
  std::shared_ptr<MemoryRepository> repository = std::make_shared<MemoryRepository>("memory");
  // The step that follows once nothing is missing. It ends at once with the resolution it is
  // given, so the tests see the caches just as the waiting projects left them, with no further
  // resolving.
  ResolutionProcess::Continuation done = std::make_shared<const std::function<ResolutionProcess(const Resolution&)>>(
      [](const Resolution& resolution) { return ResolutionProcess(ResolutionProcess::Done{resolution}); });

  static ModuleVersion key(const char* name) { return {module(name), VersionConstraint::apply("1")}; }
  // The parent is just a reference here. It need not exist in the repository, which is how c1 to
  // c3 can name parents that no one has fetched.
  static std::shared_ptr<const Project> withParent(const char* name, const char* parent) {
    Project::Fields fields = pom(name, "1").fields();
    fields.parent0 = Project::Parent{module(parent), Version("1")};
    return std::make_shared<const Project>(std::move(fields));
  }
  // Builds an answer by hand as a fetch would give it. The key takes its module from the project
  // and version 1, which must match the version the pom helper was given, or the project would be
  // filed under another key.
  FetchEntry found(std::shared_ptr<const Project> project) const {
    return FetchEntry{{project->module(), VersionConstraint::apply("1")},
                      util::Right(CachedProject{repository, std::move(project)})};
  }
  FetchEntry found(const char* name) const { return found(std::make_shared<const Project>(pom(name, "1"))); }
  // A failed answer has the same key form as a found one, so the process can match it to the
  // projects waiting for that pair.
  static FetchEntry notFound(const char* name) {
    return FetchEntry{key(name), util::Left(std::vector<std::string>{std::string(name) + " not found"})};
  }
  // Starts from a step with no missing pairs over an empty resolution and feeds it the four
  // children as if just fetched. None can go in yet, so the result is again a missing step, now
  // holding them as waiting.
  ResolutionProcess waiting() const {
    const ResolutionProcess::Missing fetched{{}, Resolution::apply(), done};
    return fetched.next0_({found(withParent("c1", "p1")), found(withParent("c2", "p2")), found(withParent("c3", "p1")),
                           found(withParent("c4", "c1"))});
  }
};

// What the projects of one fetch still miss is asked for once, in the order
// the projects and their needs come, leaving out what the fetch answered.
TEST(ResolutionProcess, WaitingProjectsAskOnceForWhatTheyMissInOrder) {
  const WaitingForParents graph;
  const ResolutionProcess waiting = graph.waiting();
  ASSERT_NE(waiting.missing(), nullptr);
  // c1 and c3 both need p1, yet it is listed once, ahead of p2, in the order in which the children
  // came. c1, needed by c4, is left out because this same fetch answered it.
  EXPECT_EQ(waiting.missing()->missing, (std::vector<ModuleVersion>{graph.key("p1"), graph.key("p2")}));
  EXPECT_EQ(waiting.missing()->waiting.size(), 4U);
  // c4 has its parent in hand but waits too, since c1 itself is still waiting for p1.
  EXPECT_TRUE(waiting.current().projectCache0().empty());
}

// Once what they wait for is answered, fetched or failed, the waiting
// projects go in, those waiting for another of them last; with no answer
// they wait on, asking for the same again.
TEST(ResolutionProcess, WaitingProjectsGoInOnceWhatTheyWaitForIsAnswered) {
  const WaitingForParents graph;
  struct Case {
    const char* name;
    std::vector<FetchEntry> answers;
    // The keys expected in the project cache, with the error cache's below. When p1 fails and p2
    // is found, that is five projects, p2 and the four children, and one error.
    std::vector<const char*> cached;
    std::vector<const char*> failed;
  };
  const std::vector<Case> cases = {
      {"both fetched", {graph.found("p1"), graph.found("p2")}, {"p1", "p2", "c1", "c2", "c3", "c4"}, {}},
      // A parent that failed is answered too: its children go in without it.
      {"one failed", {graph.notFound("p1"), graph.found("p2")}, {"p2", "c1", "c2", "c3", "c4"}, {"p1"}},
      {"all failed", {graph.notFound("p1"), graph.notFound("p2")}, {"c1", "c2", "c3", "c4"}, {"p1", "p2"}},
  };
  for (const Case& c : cases) {
    // The temporary process lives until the end of this statement, which keeps the pointer from
    // missing() valid during the call. The loop after it runs the continue steps by hand, as no
    // driver is at work here.
    ResolutionProcess next = graph.waiting().missing()->next0_(c.answers);
    while (const auto* continuing = next.continuing()) next = (*continuing->continuation)(continuing->current);
    ASSERT_NE(next.done(), nullptr) << c.name;
    // The size is checked along with the keys, so that an unexpected extra project fails the row
    // as surely as a lost one.
    EXPECT_EQ(next.current().projectCache0().size(), c.cached.size()) << c.name;
    for (const char* name : c.cached) EXPECT_TRUE(next.current().projectCache0().contains(graph.key(name))) << c.name;
    EXPECT_EQ(next.current().errorCache().size(), c.failed.size()) << c.name;
    for (const char* name : c.failed) EXPECT_TRUE(next.current().errorCache().contains(graph.key(name))) << c.name;
  }

  // Nothing answered: the same projects wait for the same parents.
  const ResolutionProcess unanswered = graph.waiting().missing()->next0_({});
  ASSERT_NE(unanswered.missing(), nullptr);
  EXPECT_EQ(unanswered.missing()->missing, (std::vector<ModuleVersion>{graph.key("p1"), graph.key("p2")}));
  // The two lists come from separate calls that build their own projects, so the equality cannot
  // rest on both holding the same objects.
  EXPECT_EQ(unanswered.missing()->waiting, graph.waiting().missing()->waiting);
  EXPECT_TRUE(unanswered.current().projectCache0().empty());
}

TEST(ResolutionProcess, AnOscillatingResolutionEndsNotDone) {
  // x:1 wants y:2, which wants x:2, which wants y:1, which wants x:1: the
  // merged versions go round and never settle.
  auto repository = std::make_shared<MemoryRepository>("memory");
  repository->add(pom("x", "1", {compileEntry(dependency("y", "2"))}));
  repository->add(pom("y", "2", {compileEntry(dependency("x", "2"))}));
  repository->add(pom("x", "2", {compileEntry(dependency("y", "1"))}));
  repository->add(pom("y", "1", {compileEntry(dependency("x", "1"))}));
  // The budget below sets no limit, so the run has to end of its own accord; a driver that just
  // waited for a finished state would loop here.
  LoggedFetch fetch({repository});
  const Resolution last = ResolutionProcess::apply(Resolution::apply().withRootDependencies({dependency("x", "1")}))
                              .run0(fetch.function(), -1)
                              .unsafeRun(context());
  EXPECT_FALSE(last.isDone());
  // With nothing left to fetch, the unfinished state comes from the versions going round and not
  // from a pair still waiting for an answer.
  EXPECT_TRUE(last.missingFromCache().empty());
}

TEST(ResolutionProcess, ASpentBudgetLeavesTheResolutionNotDone) {
  LoggedFetch fetch({chain()});
  // Four units pay for two rounds, a and b, while the chain needs six to finish, so c has still to
  // be dealt with.
  const Resolution last = ResolutionProcess::apply(Resolution::apply().withRootDependencies({dependency("a", "1")}))
                              .run0(fetch.function(), 4)
                              .unsafeRun(context());
  // The front end reports this state as "Maximum number of iterations reached".
  EXPECT_FALSE(last.isDone());
}

// A repository that reads every project through the cache fetch function it
// is given, so that passes with different functions differ.
class CacheBackedRepository : public MemoryRepository {
 public:
  using MemoryRepository::MemoryRepository;
  Found find0(const std::shared_ptr<const Module>& module, const Version& version,
              const CacheFetch& fetch) const override {
    // The lookup in memory comes first, so the call is logged even when the cache function then
    // fails.
    const Found found = MemoryRepository::find0(module, version, fetch);
    // The text read is ignored; only success counts. If the fetch fails, its message becomes the
    // answer, even for a project the repository holds or one it would report as not found.
    return fetch(util::Artifact::apply("memory://" + module->toString())).flatMap([found](const std::string&) {
      return found;
    });
  }
};

// The message matters only for a failing function, which is why the succeeding ones are given an
// empty one.
Repository::CacheFetch cacheAnswering(bool succeeds, std::string message) {
  return [succeeds, message](const util::Artifact&) {
    return succeeds ? util::EitherT<std::string, std::string>::point("text")
                    : util::EitherT<std::string, std::string>::fromEither(util::Left(message));
  };
}

TEST(ResolutionProcess, TheFirstRepositoryThatAnswersWinsAndFallbacksPassAgain) {
  auto first = std::make_shared<CacheBackedRepository>("first");
  auto second = std::make_shared<CacheBackedRepository>("second");
  second->add(pom("lib", "1"));
  // The further functions come first here and the primary one second, the reverse of fetchOne.
  // Clearing both logs first makes the call counts below belong to the latest lookup alone.
  const auto lookup = [&](std::vector<Repository::CacheFetch> further, Repository::CacheFetch primary) {
    first->clearCalls();
    second->clearCalls();
    return ResolutionProcess::fetchOne({first, second}, module("lib"), VersionConstraint::apply("1"), primary, further)
        .computation()
        .unsafeRun(context());
  };
  const auto found = lookup({}, cacheAnswering(true, ""));
  ASSERT_TRUE(found.isRight());
  // The first repository does not hold lib and its failure is dropped once the second answers; the
  // source names the repository that did.
  EXPECT_EQ(found.right().source->toString(), "MemoryRepository(second)");
  // Both fail: one message per repository, in order.
  const auto missing = ResolutionProcess::fetchOne({first, second}, module("other"), VersionConstraint::apply("1"),
                                                   cacheAnswering(true, ""), {})
                           .computation()
                           .unsafeRun(context());
  EXPECT_EQ(missing.left(),
            (std::vector<std::string>{"org:other:1 not found in first", "org:other:1 not found in second"}));
  // The primary function fails everywhere; the fallback pass succeeds at
  // the second repository after asking the first again.
  const auto fallback = lookup({cacheAnswering(true, "")}, cacheAnswering(false, "offline"));
  ASSERT_TRUE(fallback.isRight());
  // The two calls are one from the primary pass and one from the fallback: a further function
  // starts over at the first repository and does not resume where the earlier pass stopped.
  EXPECT_EQ(first->calls().size(), 2U);
  // Both passes fail: the messages are the last pass's.
  const auto failed = lookup({cacheAnswering(false, "still offline")}, cacheAnswering(false, "offline"));
  // One message per repository, both from the fallback. The primary pass's "offline" messages are
  // replaced, not added to.
  EXPECT_EQ(failed.left(), (std::vector<std::string>{"still offline", "still offline"}));
  // No repository at all.
  EXPECT_TRUE(
      ResolutionProcess::fetchOne({}, module("lib"), VersionConstraint::apply("1"), cacheAnswering(true, ""), {})
          .computation()
          .unsafeRun(context())
          .left()
          .empty());
}

// The standard fetch starts every pair's lookup at once and finishes only
// those the first repository did not answer: each pair still gets what its
// own lookup gives, and the repositories are asked in the same order.
TEST(ResolutionProcess, TheStandardFetchAnswersEachPairAsItsOwnLookupDoes) {
  // The pairs cover the three outcomes: a is answered by the first repository, b by the second and
  // c by neither.
  auto first = std::make_shared<CacheBackedRepository>("first");
  auto second = std::make_shared<CacheBackedRepository>("second");
  first->add(pom("a", "1"));
  second->add(pom("b", "1"));
  const std::vector<ModuleVersion> pairs = {
      {module("a"), VersionConstraint::apply("1")},
      {module("b"), VersionConstraint::apply("1")},
      {module("c"), VersionConstraint::apply("1")},
  };
  // In one pass the first repository gets three calls, and the second gets two, for b and c. When
  // the primary function fails everywhere, that pass costs three calls each, and the fallback adds
  // three and two, giving 6 and 5.
  const struct {
    const char* name;
    Repository::CacheFetch primary;
    std::vector<Repository::CacheFetch> further;
    std::size_t firstCalls;
    std::size_t secondCalls;
  } cases[] = {
      {"one pass", cacheAnswering(true, ""), {}, 3, 2},
      {"a fallback pass", cacheAnswering(false, "offline"), {cacheAnswering(true, "")}, 6, 5},
  };
  for (const auto& c : cases) {
    // The reference answers come from looking up the pairs one at a time through fetchOne, with
    // the same repositories and functions.
    std::vector<FetchEntry> own;
    for (const ModuleVersion& pair : pairs) {
      own.emplace_back(pair, ResolutionProcess::fetchOne({first, second}, pair.first, pair.second, c.primary, c.further)
                                 .computation()
                                 .unsafeRun(context()));
    }
    // The reference lookups above also left calls in the logs; without clearing them the counts
    // below would include both rounds.
    first->clearCalls();
    second->clearCalls();
    const std::vector<FetchEntry> fetched =
        ResolutionProcess::fetch0({first, second}, c.primary, c.further)(pairs).unsafeRun(context());
    ASSERT_EQ(fetched.size(), own.size()) << c.name;
    for (std::size_t index = 0; index < own.size(); ++index) {
      const auto& [key, outcome] = fetched[index];
      EXPECT_EQ(key, own[index].first) << c.name;
      // The sides must agree before either is read, since right() and left() each apply to one
      // kind of outcome.
      ASSERT_EQ(outcome.isRight(), own[index].second.isRight()) << c.name << " " << index;
      if (outcome.isRight()) {
        EXPECT_EQ(outcome.right().source, own[index].second.right().source) << c.name << " " << index;
        EXPECT_EQ(outcome.right().project, own[index].second.right().project) << c.name << " " << index;
      } else {
        EXPECT_EQ(outcome.left(), own[index].second.left()) << c.name << " " << index;
      }
    }
    // The first repository is asked for every pair, in order, before any
    // other lookup goes on.
    const std::vector<std::string> firstCalls = first->calls();
    // This must stop the test when it fails: the slice below takes the first three entries and
    // would run past the end of a shorter list.
    ASSERT_EQ(firstCalls.size(), c.firstCalls) << c.name;
    EXPECT_EQ(std::vector<std::string>(firstCalls.begin(), firstCalls.begin() + 3),
              (std::vector<std::string>{"find0 org:a:1", "find0 org:b:1", "find0 org:c:1"}))
        << c.name;
    EXPECT_EQ(second->calls().size(), c.secondCalls) << c.name;
  }
}

TEST(ResolutionProcess, LatestIntegrationIsTheHighestOverAllRepositories) {
  // A listing that offers a single version, which is also its latest, so the highest over the
  // repositories is simply the greater of the two.
  const auto listing = [](const std::string& latest) {
    Versions versions;
    versions.latest0 = Version(latest);
    versions.available0 = {Version(latest)};
    return versions;
  };
  // The highest version is chosen first and only then checked. In the interval row 1.2 wins and
  // falls outside [1.0,1.1], and the first repository's 1.1 is not used instead although it would
  // fit. In the last row 1.3 wins, its project is missing, and the second repository, not tried
  // with its 1.0, adds an empty message.
  const struct {
    const char* name;
    std::string firstLatest;
    std::string secondLatest;
    VersionConstraint constraint;
    bool found;
    std::vector<std::string> expected;  // the source, or the messages
  } cases[] = {
      {"higher in the second",
       "1.1",
       "1.2",
       VersionConstraint::apply("latest.integration"),
       true,
       {"MemoryRepository(second)"}},
      {"equal: the first",
       "1.2",
       "1.2",
       VersionConstraint::apply("latest.integration"),
       true,
       {"MemoryRepository(first)"}},
      {"outside the interval",
       "1.1",
       "1.2",
       VersionConstraint::from({Version("1.0"), Version("1.1"), true, true}, std::nullopt,
                               version::Latest::Integration),
       false,
       {"Latest integration Version(1.1) from first/org:lib not retained",
        "Latest integration Version(1.2) from second/org:lib not in [1.0,1.1]"}},
      {"no listed project",
       "1.3",
       "1.0",
       VersionConstraint::apply("latest.integration"),
       false,
       {"org:lib:1.3 not found in first", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = std::make_shared<MemoryRepository>("first");
    auto second = std::make_shared<MemoryRepository>("second");
    first->setListing(module("lib"), listing(c.firstLatest));
    second->setListing(module("lib"), listing(c.secondLatest));
    // In the row with 1.3 the first repository lists the version but does not hold the project,
    // which is what makes the chosen lookup fail.
    if (c.firstLatest != "1.3") first->add(pom("lib", c.firstLatest));
    second->add(pom("lib", c.secondLatest));
    // Set again after the projects are added, so that the listings in force are the table's,
    // whatever adding a project does to them.
    first->setListing(module("lib"), listing(c.firstLatest));
    second->setListing(module("lib"), listing(c.secondLatest));
    const auto outcome =
        ResolutionProcess::fetchOne({first, second}, module("lib"), c.constraint, testing_support::noCacheFetch(), {})
            .computation()
            .unsafeRun(context());
    ASSERT_EQ(outcome.isRight(), c.found);
    if (c.found) {
      EXPECT_EQ(std::vector<std::string>{outcome.right().source->toString()}, c.expected);
      // Only the chosen repository is asked for the project.
      const auto& other = outcome.right().source.get() == first.get() ? second : first;
      // Searching backwards from position 0 can match only at the start, so this is a test for the
      // prefix.
      for (const auto& call : other->calls()) EXPECT_EQ(call.rfind("versions", 0), 0U) << call;
    } else {
      EXPECT_EQ(outcome.left(), c.expected);
    }
  }
  // No listing has a version: one message per repository.
  auto empty = std::make_shared<MemoryRepository>("empty");
  // A listing without a version differs from having no listing: the first repository answers but
  // offers nothing, the second fails to answer, and the two messages below keep these cases apart.
  empty->setListing(module("lib"), Versions{});
  auto unlisted = std::make_shared<MemoryRepository>("unlisted");
  const auto none =
      ResolutionProcess::fetchOne({empty, unlisted}, module("lib"), VersionConstraint::apply("latest.integration"),
                                  testing_support::noCacheFetch(), {})
          .computation()
          .unsafeRun(context());
  EXPECT_EQ(none.left(), (std::vector<std::string>{"No latest integration version found in empty/org:lib",
                                                   "no listing of org:lib in unlisted"}));
}

}  // namespace
}  // namespace dirizada::core
