/*
 * Works out which platform the process runs on and names the index module for it. The "os.name"
 * and "os.arch" properties are mapped to the index's own names, and on Linux a series of probes
 * decides between glibc and musl. Each answer, including a failed match, is kept for the life of
 * the process behind one shared lock. The default functions turn a failed match into an exception,
 * and centralModule builds the module name from their results.
 */
#include "dirizada/jvm/jvm_channel.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include "dirizada/core/module.h"
#include "dirizada/util/record_hash.h"
#include "platform/failure.h"
#include "platform/process.h"
#include "platform/properties.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace dirizada::jvm {
namespace {

// The matching below is against lower-case words, so "Mac OS X" has to become "mac os x" first.
std::string lowerCase(std::string_view text) {
  return platform::fromUtf16(platform::toLowerCaseRoot(platform::toUtf16(text)));
}

bool anyNameContains(const std::vector<std::string>& names, std::string_view part) {
  for (const std::string& name : names) {
    if (name.find(part) != std::string::npos) return true;
  }
  return false;
}

// What `getconf GNU_LIBC_VERSION` prints comes from the C library, which
// this process shares with the system's programs: asked here, it costs no
// process. Under another C library getconf is run as the probe says.
std::optional<platform::CapturedRun> runProbe(const std::vector<std::string>& command) {
  if (command == std::vector<std::string>{"getconf", "GNU_LIBC_VERSION"}) {
    // The answer is dressed up as a successful run, since exit status 0 is what muslFrom takes as
    // proof of glibc.
    if (std::optional<std::string> version = platform::gnuLibcVersion())
      return platform::CapturedRun{0, *version + "\n"};
  }
  return JvmChannel::tryRun(command);
}

std::optional<std::vector<std::string>> directoryNames(const std::string& path) {
  std::error_code error;
  // With the error code, a missing or unreadable path counts as no directory instead of throwing.
  if (!std::filesystem::is_directory(path, error)) return std::nullopt;
  std::vector<std::string> names;
  // A listing that fails half-way is raised, as the probe's callers expect.
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename().string());
  return names;
}

/// One value computed at most once per process; a computation that raises
/// stores nothing and is tried again on the next use. The three platform
/// answers share one lock, which the OS answer holds while it asks for the
/// musl one, so it is recursive.
std::recursive_mutex& detectionLock() {
  static std::recursive_mutex lock;
  return lock;
}

template <class T>
class Detected {
 public:
  template <class Compute>
  const T& get(Compute compute) {
    // The acquire load pairs with the release store below: a thread that sees done_ set also sees
    // the finished value_, without taking the lock.
    if (done_.load(std::memory_order_acquire)) return *value_;
    std::lock_guard lock(detectionLock());
    // Another thread may have stored the value while this one waited for the lock. The lock
    // already orders the two, so a relaxed load is enough.
    if (!done_.load(std::memory_order_relaxed)) {
      value_.emplace(compute());
      done_.store(true, std::memory_order_release);
    }
    return *value_;
  }

 private:
  std::atomic<bool> done_{false};
  std::optional<T> value_;
};

// A missing name is a stored value, so each later call raises the same message again without a new
// detection.
std::string nameOrRaise(const PlatformName& name) {
  if (name.isLeft()) throw platform::Failure(platform::kException, name.left());
  return name.right();
}

}  // namespace

// Modules are compared by content, not by pointer, so two channels built separately can be equal.
// Both pointers must be set.
bool JvmChannel::FromModule::operator==(const FromModule& other) const {
  return *module == *other.module && version == other.version;
}

std::int32_t JvmChannel::FromModule::hashCode() const {
  return util::RecordHash("FromModule").add(*module).add(version).result();
}

std::string JvmChannel::FromModule::toString() const {
  return "FromModule(" + module->repr() + ", " + version.toString() + ")";
}

std::shared_ptr<const core::Module> JvmChannel::centralModule() {
  // The OS is asked in a statement of its own, so that its failure is the one raised when neither
  // name is known.
  std::string os = defaultOs();
  return centralModule(os, defaultArchitecture());
}

// For "linux" and "amd64" the module name is "index-linux-amd64".
std::shared_ptr<const core::Module> JvmChannel::centralModule(std::string_view os, std::string_view architecture) {
  return core::Module::apply(core::Organization(std::string(kJvmIndexOrganization)),
                             core::ModuleName("index-" + std::string(os) + "-" + std::string(architecture)));
}

JvmChannel::FromModule JvmChannel::module(std::shared_ptr<const core::Module> module, std::string versionText) {
  return {std::move(module), version::VersionConstraint::apply(std::move(versionText))};
}

// The words are searched anywhere in the name, so "Windows 11" gives "windows". An absent name
// ends in the same error as an unknown one, with nothing after the colon.
PlatformName JvmChannel::osFrom(const std::optional<std::string>& osName,
                                const std::function<std::optional<bool>()>& isMusl) {
  std::string lower = osName ? lowerCase(*osName) : "";
  if (osName && lower.find("windows") != std::string::npos) return util::Right(std::string("windows"));
  if (osName && lower.find("linux") != std::string::npos) {
    // An undecided probe counts as glibc and gives plain "linux".
    return util::Right(std::string(isMusl().value_or(false) ? "linux-musl" : "linux"));
  }
  if (osName && lower.find("mac") != std::string::npos) return util::Right(std::string("darwin"));
  return util::Left("Unrecognized OS: " + lower);
}

// Unlike the OS name, the whole value must match: "aarch64" gives "arm64", while "x86" is an
// error.
PlatformName JvmChannel::architectureFrom(const std::optional<std::string>& osArch) {
  std::string lower = osArch ? lowerCase(*osArch) : "";
  if (osArch && (lower == "x86_64" || lower == "amd64")) return util::Right(std::string("amd64"));
  if (osArch && lower == "aarch64") return util::Right(std::string("arm64"));
  if (osArch && lower == "arm") return util::Right(std::string("arm"));
  return util::Left("Unrecognized CPU architecture: " + lower);
}

// Goes from the strongest evidence to the weakest and stops at the first that decides. A command
// that cannot be started, or a directory that is absent, just passes the question on.
std::optional<bool> JvmChannel::muslFrom(const MuslProbe& probe) {
  if (std::optional<platform::CapturedRun> getconf = probe.run({"getconf", "GNU_LIBC_VERSION"})) {
    if (getconf->exitStatus == 0) return false;
  }
  if (std::optional<platform::CapturedRun> ldd = probe.run({"ldd", "--version"})) {
    // musl's ldd does not know --version: it prints its banner to standard error and exits with 1.
    // So status 1 is accepted too, and tryRun has to merge the two streams.
    bool ran = ldd->exitStatus == 0 || ldd->exitStatus == 1;
    if (ran && platform::decodeUtf8Replacing(ldd->output).find("musl") != std::string::npos) return true;
  }
  if (std::optional<std::vector<std::string>> lib = probe.list("/lib")) {
    // The glibc test comes first, so a glibc system that also has musl's loader in /lib is still
    // reported as glibc.
    if (anyNameContains(*lib, "-linux-gnu")) return false;
    if (anyNameContains(*lib, "libc.musl-") || anyNameContains(*lib, "ld-musl-")) return true;
  }
  if (std::optional<std::vector<std::string>> sbin = probe.list("/usr/sbin")) {
    if (anyNameContains(*sbin, "glibc")) return false;
  }
  return std::nullopt;
}

std::optional<platform::CapturedRun> JvmChannel::tryRun(const std::vector<std::string>& command) {
  platform::ProcessSpec spec;
  spec.command = command;
  spec.stdIn = platform::Redirect::pipe();
  spec.stdErr = platform::Redirect::output();
  // Only a failure to run the command becomes none; a command that ran and exited with an error is
  // still returned with its status.
  try {
    return platform::runAndCapture(spec);
  } catch (const platform::IoFailure&) {
    return std::nullopt;
  }
}

std::optional<bool> JvmChannel::isMusl() {
  // An undecided answer is stored like the others, because Detected tracks completion in a
  // separate flag; the probes are not repeated for it.
  static Detected<std::optional<bool>> musl;
  return musl.get([] { return muslFrom({&runProbe, &directoryNames}); });
}

const PlatformName& JvmChannel::currentOs() {
  static Detected<PlatformName> os;
  return os.get([] { return osFrom(platform::Properties::process().get("os.name"), &JvmChannel::isMusl); });
}

const PlatformName& JvmChannel::currentArchitecture() {
  static Detected<PlatformName> architecture;
  return architecture.get([] { return architectureFrom(platform::Properties::process().get("os.arch")); });
}

std::string JvmChannel::defaultOs() { return nameOrRaise(currentOs()); }

std::string JvmChannel::defaultArchitecture() { return nameOrRaise(currentArchitecture()); }

}  // namespace dirizada::jvm
