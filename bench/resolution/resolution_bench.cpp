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
// Every run starts with the graph out of the shared last-level cache, as a
// launch's one resolution does (see CacheEvictor).
//
// Usage: resolution_bench MODULES [RUNS] [direct]

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// Reads a buffer several times the size of the last-level cache, so that
// what one run left in the caches is gone before the next. Without it the
// projects of the 1,000-module graph stay in the last-level cache from run
// to run while those of the 10,000-module graph cannot fit there, and the
// ratio of the two sizes would measure the cache instead of how the cost
// of a resolution grows.
class CacheEvictor {
 public:
  // Zeroing the lines makes the buffer resident, from before the graph is
  // built to the end.
  CacheEvictor() : lines_(bytes() / sizeof(Line)) {}

  void evict() {
    std::uint64_t sum = 0;
    for (const Line& line : lines_) sum += line.value;
    sink_ = sum;
  }
  long residentKiB() const { return static_cast<long>(lines_.size() * sizeof(Line) / 1024); }

 private:
  struct alignas(64) Line {
    std::uint64_t value;
  };
  static std::size_t bytes() {
    const long lastLevel = sysconf(_SC_LEVEL3_CACHE_SIZE);
    return std::max<std::size_t>(4 * static_cast<std::size_t>(std::max(lastLevel, 0L)), std::size_t{128} << 20);
  }

  std::vector<Line> lines_;
  volatile std::uint64_t sink_ = 0;
};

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
  CacheEvictor caches;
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
    caches.evict();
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
  // The peak of the resolutions alone, without the evictor's buffer.
  std::printf("modules=%d fetch=%s resolved=%zu best_ms=%.2f peak_rss_kib=%ld\n", modules,
              inLine ? "direct" : "standard", resolved, best, peakRssKiB() - caches.residentKiB());
  return 0;
}
