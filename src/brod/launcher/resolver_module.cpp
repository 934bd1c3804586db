/*
 * Runs the launcher's cold steps by calling into a shared library that is loaded on first use.
 * Each public function gets the module through loadedModule, passes it a fresh snapshot from
 * processState, and lets resultOf apply the returned property changes before the value is handed
 * out or the returned failure is thrown. Failures arrive as plain type names and messages and are
 * rebuilt here into exceptions. The combined call keeps its two steps' outcomes apart, so one can
 * fail without losing the other.
 */
#include "brod/launcher/resolver_module.h"

#include <filesystem>

#include "platform/dynamic_library.h"
#include "platform/env.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/properties.h"

namespace brod::launcher {
namespace {

constexpr std::string_view kUnsupportedOperationException = "java.lang.UnsupportedOperationException";

using resolver_interface::FailureValue;
using resolver_interface::kResolverModuleEntry;
using resolver_interface::kResolverModuleFile;
using resolver_interface::Outcome;
using resolver_interface::ProcessState;
using resolver_interface::PropertyEntry;
using resolver_interface::ResolverModule;
using resolver_interface::ResolverModuleEntry;

// Loaded on the first call (thread-safe) and kept for the process; a load
// that failed is tried again by the next call. `step` names the cold step
// for a build that has no module (the Windows one: the resolver's libraries
// have no builds for it yet).
const ResolverModule& loadedModule(std::string_view step) {
  if (!BROD_HAS_RESOLVER_MODULE) {
    throw platform::Failure(
        kUnsupportedOperationException,
        std::string(step) + " is a cold step of the resolver module, which this build of brod does not have");
  }
  static const ResolverModule* module = [] {
    // The module is looked for in the executable's own directory, so the working directory has no
    // say in which file is loaded.
    std::filesystem::path file = std::filesystem::path(platform::executablePath()).parent_path() / kResolverModuleFile;
    platform::DynamicLibrary library = platform::DynamicLibrary::open(file.string());
    auto entry = reinterpret_cast<ResolverModuleEntry>(library.symbol(kResolverModuleEntry));
    const ResolverModule* loaded = entry();
    if (loaded == nullptr) {
      throw platform::Failure(platform::kIllegalStateException,
                              "The resolver module " + file.string() + " gave no interface");
    }
    return loaded;
  }();
  return *module;
}

// Taken anew for each call, so a property that an earlier call changed through applyChanges is
// part of what the next call sees.
ProcessState processState() {
  ProcessState state;
  for (auto& [name, entry] : platform::Properties::process().snapshot()) {
    state.properties.push_back({name, std::move(entry.value), entry.userSet});
  }
  state.workingDirectory = platform::workingDirectory();
  state.executablePath = platform::executablePath();
  for (auto& variable : platform::environment()) state.environment.emplace_back(variable);
  return state;
}

// Removals come after the sets, so a name that is in both lists ends up removed.
void applyChanges(const resolver_interface::PropertyChanges& changes) {
  platform::Properties& properties = platform::Properties::process();
  for (const PropertyEntry& entry : changes.set) properties.set(entry.name, entry.value);
  for (const std::string& name : changes.removed) properties.remove(name);
}

// The failure the module returned, as the platform::Failure it was.
std::exception_ptr failureOf(const FailureValue& failed) {
  // The causes are listed from the outermost inwards, and an exception needs its cause at
  // construction, so the chain is built from the back. With causes [A, B], B is made first without
  // a cause, then A around B, then the failure itself around A.
  std::exception_ptr cause;
  for (auto link = failed.causes.rbegin(); link != failed.causes.rend(); ++link) {
    cause = std::make_exception_ptr(platform::Failure(link->typeName, link->message, cause));
  }
  return std::make_exception_ptr(platform::Failure(failed.failure.typeName, failed.failure.message, cause));
}

template <class T>
StepOutcome<T> stepOutcome(std::variant<T, FailureValue> result) {
  if (auto* failed = std::get_if<FailureValue>(&result)) return {failureOf(*failed)};
  return {std::get<T>(std::move(result))};
}

template <class T>
T resultOf(Outcome<T> outcome) {
  // The changes go in before take() can throw, so those of a failed call are applied too.
  applyChanges(outcome.changes);
  return stepOutcome(std::move(outcome.result)).take();
}

}  // namespace

resolver_interface::YamlReadResult readYamlInModule(std::string_view text) {
  const ResolverModule& module = loadedModule("Reading the project settings");
  return resultOf(module.readYaml(processState(), text));
}

std::vector<std::string> resolveBrodDaemonInModule() {
  const ResolverModule& module = loadedModule("Resolving the daemon's class path");
  return resultOf(module.resolveBrodDaemon(processState()));
}

std::string resolveJavaHomeInModule(const std::string& jvmId, const std::optional<std::string>& indexVersion) {
  const ResolverModule& module = loadedModule("Finding the JVM " + jvmId);
  return resultOf(module.resolveJavaHome(processState(), jvmId, indexVersion));
}

ColdStepOutcomes resolveBrodDaemonAndJavaHomeInModule(const std::string& jvmId,
                                                      const std::optional<std::string>& indexVersion) {
  const ResolverModule& module = loadedModule("Resolving the daemon's class path and finding the JVM " + jvmId);
  resolver_interface::ColdSteps steps =
      resultOf(module.resolveBrodDaemonAndJavaHome(processState(), jvmId, indexVersion));
  // Failures of the single steps are wrapped here, not thrown; each is raised when the caller
  // takes that step's result.
  return {stepOutcome(std::move(steps.classPath)), stepOutcome(std::move(steps.javaHome))};
}

std::optional<resolver_interface::ProxySetupReads> proxySetupInModule() {
  const ResolverModule& module = loadedModule("The proxy set-up");
  Outcome<resolver_interface::ProxySetupReads> outcome = module.proxySetup(processState());
  // Has to be worked out before the outcome is moved from below. A removed property counts as a
  // change just like a set one, and either makes the answer none.
  bool changed = !outcome.changes.set.empty() || !outcome.changes.removed.empty();
  resolver_interface::ProxySetupReads reads = resultOf(std::move(outcome));
  if (changed) return std::nullopt;
  return reads;
}

}  // namespace brod::launcher
