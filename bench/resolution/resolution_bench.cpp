// Resolves a synthetic graph of N modules in 10 levels from an in-memory
// repository and reports the wall time of the best of R runs and the
// process's peak resident set. Every module has a parent (one per level)
// whose property gives the versions of its dependencies and whose
// dependency management gives the version of the next level's hub modules;
// neighbouring modules share dependencies, so the graph is full of diamonds.
//
// With "direct", the fetch function answers every pair in line in one task
// per call instead of one lookup task per pair through the repositories'
// standard fetch function: the difference is the cost of the tasks.
//
// Usage: resolution_bench MODULES [RUNS] [direct]

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dirizada/core/resolution_process.h"
#include "support/memory_repository.h"

namespace {

namespace core = dirizada::core;
using testing_support::dependency;
using testing_support::module;
using testing_support::pom;

constexpr int kLevels = 10;
constexpr int kHubs = 5;

std::string name(int level, int index) {
  return std::string("m").append(std::to_string(level)).append("-").append(std::to_string(index));
}

std::shared_ptr<testing_support::MemoryRepository> graph(int modules) {
  auto repository =
      std::make_shared<testing_support::MemoryRepository>("memory", testing_support::MemoryRepository::CallLog::off);
  const int width = modules / kLevels;
  for (int level = 0; level < kLevels; ++level) {
    std::vector<core::Project::Entry> managed;
    if (level + 1 < kLevels) {
      for (int hub = 0; hub < kHubs; ++hub)
        managed.push_back(testing_support::compileEntry(dependency(name(level + 1, hub), "1.0")));
    }
    const std::string parent = "parent-" + std::to_string(level);
    repository->add(pom(parent, "1").withDependencyManagement0(managed).withProperties({{"dep.version", "1.0"}}));
    for (int index = 0; index < width; ++index) {
      std::vector<core::Project::Entry> dependencies;
      if (level + 1 < kLevels) {
        for (int offset : {1, 2}) {
          dependencies.push_back(testing_support::compileEntry(
              dependency(name(level + 1, (index * 3 + offset) % width), "${dep.version}")));
        }
        dependencies.push_back(testing_support::compileEntry(dependency(name(level + 1, index % kHubs), "")));
      }
      core::Project::Fields fields = pom(name(level, index), "1.0", std::move(dependencies)).fields();
      fields.parent0 = core::Project::Parent{module(parent), dirizada::version::Version("1")};
      repository->add(core::Project(std::move(fields)));
    }
  }
  return repository;
}

// Every pair looked up in line; memory repositories answer at once.
core::FetchFunction direct(std::shared_ptr<testing_support::MemoryRepository> repository) {
  return [repository](const std::vector<core::ModuleVersion>& pairs) {
    std::vector<core::FetchEntry> entries;
    for (const auto& pair : pairs) {
      const auto found =
          repository
              ->find0(pair.first, dirizada::version::Version(pair.second.asString()), testing_support::noCacheFetch())
              .computation()
              .unsafeRun(platform::ExecutionContext::global());
      if (found.isRight()) {
        entries.emplace_back(pair, dirizada::util::Right(found.right()));
      } else {
        entries.emplace_back(pair, dirizada::util::Left(std::vector<std::string>{found.left()}));
      }
    }
    return dirizada::util::Task<std::vector<core::FetchEntry>>::point(std::move(entries));
  };
}

long peakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: resolution_bench MODULES [RUNS] [direct]\n");
    return 2;
  }
  const int modules = std::atoi(argv[1]);
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  const auto repository = graph(modules);
  const bool inLine = argc > 3 && std::string(argv[3]) == "direct";
  const core::FetchFunction fetch =
      inLine ? direct(repository) : core::ResolutionProcess::fetch0({repository}, testing_support::noCacheFetch(), {});
  std::vector<core::Resolution::DependencyPtr> roots;
  for (int index = 0; index < modules / kLevels; ++index) roots.push_back(dependency(name(0, index), "1.0"));
  double best = 1e300;
  std::size_t resolved = 0;
  for (int run = 0; run < runs; ++run) {
    // Each run starts from a state of its own, as a launch does: states
    // stepped from one state share what it remembers of its merges, so a
    // run from the last run's start would first discard the last run's.
    const core::Resolution start = core::Resolution::apply().withRootDependencies(roots);
    const auto begin = std::chrono::steady_clock::now();
    const core::Resolution done =
        core::ResolutionProcess::apply(start).run0(fetch, 200).unsafeRun(platform::ExecutionContext::global());
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (!done.isDone()) {
      std::fprintf(stderr, "resolution of %d modules did not finish\n", modules);
      return 1;
    }
    resolved = done.dependencySet().size();
    best = std::min(best, elapsed);
  }
  std::printf("modules=%d fetch=%s resolved=%zu best_ms=%.2f peak_rss_kib=%ld\n", modules,
              inLine ? "direct" : "standard", resolved, best, peakRssKiB());
  return 0;
}
