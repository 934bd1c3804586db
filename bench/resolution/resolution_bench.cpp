// Resolves synthetic graphs of N modules in 10 levels from an in-memory
// repository and reports, per graph, the wall time of the best and the
// median of R runs and the peak resident set. Every module has a parent
// (one per level) whose property gives the versions of its dependencies and
// whose dependency management gives the version of the next level's hub
// modules; neighbouring modules share dependencies, so the graph is full of
// diamonds.
//
// Each size resolves in a process of its own, so that neither inherits the
// other's heap, and the processes take turns, one run at a time: the host's
// speed swings over seconds, and runs of one size all taken before those
// of the other would compare the two under different conditions. The order
// within a turn alternates (small, large, then large, small), so neither
// size always runs just after the other. Every few turns fresh processes
// take over (kTurnsPerProcess).
//
// With "direct", the fetch function answers every pair in line in one task
// per call instead of one lookup task per pair through the repositories'
// standard fetch function: the difference is the cost of the tasks.
//
// Every run starts with the graph out of the shared last-level cache, as a
// launch's one resolution does (see CacheEvictor).
//
// Usage: resolution_bench RUNS standard|direct MODULES...

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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
// of a resolution grows. The parent reads it right before it hands a size
// its turn; the sizes' processes do not inherit it, so forking them copies
// none of it and their peak resident sets leave it out.
class CacheEvictor {
 public:
  // Zeroing the lines makes the buffer resident before any graph is built.
  CacheEvictor() : size_(bytes() / sizeof(Line)) {
    void* mapped = mmap(nullptr, size_ * sizeof(Line), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED || madvise(mapped, size_ * sizeof(Line), MADV_DONTFORK) != 0) {
      std::perror("mmap");
      std::exit(1);
    }
    lines_ = static_cast<Line*>(mapped);
    std::memset(static_cast<void*>(lines_), 0, size_ * sizeof(Line));
  }
  CacheEvictor(const CacheEvictor&) = delete;
  CacheEvictor& operator=(const CacheEvictor&) = delete;

  void evict() {
    std::uint64_t sum = 0;
    for (std::size_t line = 0; line < size_; ++line) sum += lines_[line].value;
    sink_ = sum;
  }

 private:
  struct alignas(64) Line {
    std::uint64_t value;
  };
  static std::size_t bytes() {
    const long lastLevel = sysconf(_SC_LEVEL3_CACHE_SIZE);
    return std::max<std::size_t>(4 * static_cast<std::size_t>(std::max(lastLevel, 0L)), std::size_t{128} << 20);
  }

  std::size_t size_;
  Line* lines_ = nullptr;
  volatile std::uint64_t sink_ = 0;
};

// What a size's process answers for each run it is asked for.
struct RunReport {
  double millis;
  std::size_t resolved;
  bool done;
};

// What a size's process answers when told to end.
struct EndReport {
  long peakRssKiB;
};

// Whether all of it went; false once the reader is gone.
bool writeAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Whether all of it came; false at the end of the stream.
bool readAll(int fd, void* data, std::size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, bytes, size);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Each size's process serves this many turns, then a fresh one takes over:
// what lasts a process's life (where its threads and its heap land) then
// weighs on both sizes alike instead of on one size's every run.
constexpr int kTurnsPerProcess = 5;

constexpr char kReady = 'y';
constexpr char kRun = 'r';
constexpr char kEnd = 'e';

// The process of one size: builds its graph and answers kReady, then runs
// one resolution per kRun it reads and answers a RunReport; at kEnd it
// answers its peak. Between runs it holds the next run's start, so that
// the run is timed from the moment it is handed its turn, right after the
// eviction.
[[noreturn]] void serveSize(int modules, bool inLine, int commands, int reports) {
  const auto repository = graph(modules);
  const core::FetchFunction fetch =
      inLine ? direct(repository) : core::ResolutionProcess::fetch0({repository}, testing_support::noCacheFetch(), {});
  std::vector<core::Resolution::DependencyPtr> roots;
  for (int index = 0; index < modules / kLevels; ++index) roots.push_back(dependency(name(0, index), "1.0"));
  // Each run starts from a state of its own, as a launch does: states
  // stepped from one state share what it remembers of its merges, so a run
  // from the last run's start would first discard the last run's.
  std::optional<core::Resolution> start;
  const auto resolveOnce = [&] {
    const auto begin = std::chrono::steady_clock::now();
    const core::Resolution done =
        core::ResolutionProcess::apply(*start).run0(fetch, 200).unsafeRun(platform::ExecutionContext::global());
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    return RunReport{elapsed, done.dependencySet().size(), done.isDone()};
  };
  // A first run, not counted, starts the thread pool and grows the heap;
  // the ready answer keeps all of it out of the other sizes' runs.
  start.emplace(core::Resolution::apply().withRootDependencies(roots));
  resolveOnce();
  start.emplace(core::Resolution::apply().withRootDependencies(roots));
  if (!writeAll(reports, &kReady, 1)) std::_Exit(1);
  char command = 0;
  while (readAll(commands, &command, 1) && command == kRun) {
    const RunReport report = resolveOnce();
    // The run's states are freed, and the next start made, before the
    // answer, so that neither overlaps the next size's run.
    start.emplace(core::Resolution::apply().withRootDependencies(roots));
    if (!writeAll(reports, &report, sizeof report)) std::_Exit(1);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const EndReport end{usage.ru_maxrss};
  // The graph and the thread pool go with the process.
  std::_Exit(writeAll(reports, &end, sizeof end) ? 0 : 1);
}

struct Size {
  int modules = 0;
  pid_t pid = -1;
  int commands = -1;
  int reports = -1;
  std::vector<double> millis;
  std::size_t resolved = 0;
};

// Forks the process of `sizes[index]`; it keeps none of the pipes of the
// sizes started before it, so each sees its end of input when the parent
// closes its pipe.
void startSize(std::vector<Size>& sizes, std::size_t index, bool inLine) {
  Size& size = sizes[index];
  int commands[2];
  int reports[2];
  if (pipe(commands) != 0 || pipe(reports) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  std::fflush(nullptr);
  size.pid = fork();
  if (size.pid < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (size.pid == 0) {
    for (std::size_t before = 0; before < index; ++before) {
      close(sizes[before].commands);
      close(sizes[before].reports);
    }
    close(commands[1]);
    close(reports[0]);
    serveSize(size.modules, inLine, commands[0], reports[1]);
  }
  close(commands[0]);
  close(reports[1]);
  size.commands = commands[1];
  size.reports = reports[0];
}

// Whether the size's process has built its graph and made its first run.
bool awaitReady(const Size& size) {
  char ready = 0;
  if (readAll(size.reports, &ready, 1) && ready == kReady) return true;
  std::fprintf(stderr, "the process resolving %d modules did not start\n", size.modules);
  return false;
}

// One run of the size, with the graph out of the caches; false if its
// process failed or left it unfinished.
bool runOnce(Size& size, CacheEvictor& caches) {
  RunReport report{};
  caches.evict();
  if (!writeAll(size.commands, &kRun, 1) || !readAll(size.reports, &report, sizeof report)) {
    std::fprintf(stderr, "the process resolving %d modules ended\n", size.modules);
    return false;
  }
  if (!report.done) {
    std::fprintf(stderr, "resolution of %d modules did not finish\n", size.modules);
    return false;
  }
  size.millis.push_back(report.millis);
  size.resolved = report.resolved;
  return true;
}

// Ends the size's process; its peak resident set, or -1 if it failed.
long endSize(Size& size) {
  EndReport end{};
  const bool answered = writeAll(size.commands, &kEnd, 1) && readAll(size.reports, &end, sizeof end);
  close(size.commands);
  close(size.reports);
  int status = 0;
  waitpid(size.pid, &status, 0);
  if (!answered || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the process resolving %d modules failed\n", size.modules);
    return -1;
  }
  return end.peakRssKiB;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (std::string(argv[2]) != "standard" && std::string(argv[2]) != "direct") || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: resolution_bench RUNS standard|direct MODULES...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const bool inLine = std::string(argv[2]) == "direct";
  // A size's process that fails must not take the parent with it.
  std::signal(SIGPIPE, SIG_IGN);
  CacheEvictor caches;
  std::vector<Size> sizes(static_cast<std::size_t>(argc - 3));
  for (std::size_t index = 0; index < sizes.size(); ++index) sizes[index].modules = std::atoi(argv[index + 3]);
  std::vector<long> peaks(sizes.size(), 0);
  bool failed = false;
  for (int turn = 0; turn < runs && !failed;) {
    for (std::size_t index = 0; index < sizes.size(); ++index) startSize(sizes, index, inLine);
    for (const Size& size : sizes) failed = failed || !awaitReady(size);
    for (const int end = std::min(runs, turn + kTurnsPerProcess); turn < end && !failed; ++turn) {
      for (std::size_t step = 0; step < sizes.size() && !failed; ++step) {
        Size& size = sizes[turn % 2 == 0 ? step : sizes.size() - 1 - step];
        failed = !runOnce(size, caches);
      }
    }
    for (std::size_t index = 0; index < sizes.size(); ++index) {
      const long peak = endSize(sizes[index]);
      failed = failed || peak < 0;
      peaks[index] = std::max(peaks[index], peak);
    }
  }
  if (failed) return 1;
  for (std::size_t index = 0; index < sizes.size(); ++index) {
    const Size& size = sizes[index];
    std::printf("modules=%d fetch=%s resolved=%zu best_ms=%.2f median_ms=%.2f peak_rss_kib=%ld\n", size.modules,
                inLine ? "direct" : "standard", size.resolved,
                *std::min_element(size.millis.begin(), size.millis.end()), median(size.millis), peaks[index]);
  }
  return 0;
}
