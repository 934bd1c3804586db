#pragma once
// The interface between the `brod` executable and its resolver module,
// "libbrod-resolver.so" ("brod-resolver.dll" on Windows): the launcher's only
// door into the cold-path code.
//
// The two sides are linked apart: `brod` carries its own C++ runtime and its
// own copy of the platform layer, and so does the module. Hence three rules.
// No exception ever crosses: every call is noexcept and returns a failure as
// a value. No process-wide store is shared: each call hands the module what
// the launcher's process knows, and returns what the module changed in it.
// Only plain values cross: standard strings, vectors and optionals of the
// same compiler, and the YAML values of yaml_value.h.
//
// The interface is versioned by its entry's name: a module built against
// another version does not export this one, and fails to load instead of
// being called through a different layout. Any change to a type here, or a
// new call, takes the next number.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "brod/resolver_interface/yaml_value.h"

#define BROD_RESOLVER_MODULE_ENTRY brodResolverModuleV7
#define BROD_RESOLVER_MODULE_TEXT(name) #name
#define BROD_RESOLVER_MODULE_NAME_OF(name) BROD_RESOLVER_MODULE_TEXT(name)
// Marks a module's entry as its one exported symbol; everything else it links
// stays its own (a version script says so on Linux, the export table on Windows).
#ifdef _WIN32
#define BROD_RESOLVER_MODULE_EXPORT __declspec(dllexport)
#else
#define BROD_RESOLVER_MODULE_EXPORT __attribute__((visibility("default")))
#endif

namespace brod::resolver_interface {

/// One entry of the launcher's property store.
struct PropertyEntry {
  std::string name;
  std::string value;
  /// Set from the command line ("-D") or by the program, not a seeded default.
  bool userSet = false;

  bool operator==(const PropertyEntry&) const = default;
};

/// What the launcher's process knows, handed to every call. The module
/// seeds its own stores from it before any of its code runs.
struct ProcessState {
  /// Every entry of the property store, ordered by name.
  std::vector<PropertyEntry> properties;
  std::string workingDirectory;
  std::string executablePath;
  /// The environment, ordered by name.
  std::vector<std::pair<std::string, std::string>> environment;
};

/// What a call changed in the property store (the proxy set-up writes the
/// proxy properties, say), for the launcher to apply to its own.
struct PropertyChanges {
  /// New entries, and entries whose value changed.
  std::vector<PropertyEntry> set;
  std::vector<std::string> removed;
};

/// A failure as a value: the exception the module caught, as its report
/// shows it. The launcher raises it again as the same failure.
struct FailureValue {
  struct Link {
    /// The failure's type name ("java.io.IOException"); "std::exception"
    /// for another standard exception, "unknown exception" for anything else.
    std::string typeName;
    std::optional<std::string> message;
  };
  Link failure;
  /// The chain of causes, outermost first.
  std::vector<Link> causes;
};

/// The outcome of one call: its result or its failure, and the property
/// changes it made (applied in either case).
template <class T>
struct Outcome {
  std::variant<T, FailureValue> result;
  PropertyChanges changes;
};

/// A file and what it was when a call read it (platform::fileIdentity).
struct FileIdentity {
  std::string path;
  std::string identity;

  bool operator==(const FileIdentity&) const = default;
};

/// An environment variable or a property of the store, by name.
struct ProcessInput {
  enum class Kind { variable, property };
  Kind kind = Kind::variable;
  std::string name;

  bool operator==(const ProcessInput&) const = default;
};

/// What the proxy set-up read. While every input has the same value and
/// every file the same identity, a set-up that set no property would again
/// set none: it is deterministic in what it reads, so it reads the same.
struct ProxySetupReads {
  /// Each variable and property read, once, in the order first read.
  std::vector<ProcessInput> inputs;
  /// Whether it read the whole environment or property store, which no list
  /// of names stands for.
  bool readEverything = false;
  /// The files it read (those that exist or not), each as it was before.
  std::vector<FileIdentity> files;
};

/// The daemon's class path and the JVM home, each with its own result or
/// failure: the two cold steps of a run that has neither, made in one call.
struct ColdSteps {
  std::variant<std::vector<std::string>, FailureValue> classPath;
  std::variant<std::string, FailureValue> javaHome;
};

class ResolverModule {
 public:
  /// Parses one YAML text (the build header) with the YAML 1.2 core schema.
  virtual Outcome<YamlReadResult> readYaml(const ProcessState& state, std::string_view text) const noexcept = 0;
  /// The daemon's class path, resolved and downloaded: one file path per
  /// artifact, in class-path order.
  virtual Outcome<std::vector<std::string>> resolveBrodDaemon(const ProcessState& state) const noexcept = 0;
  /// The home directory of the JVM a JVM id names, downloaded and unpacked
  /// when needed. Without an index version the build's default is used.
  virtual Outcome<std::string> resolveJavaHome(const ProcessState& state, const std::string& jvmId,
                                               const std::optional<std::string>& indexVersion) const noexcept = 0;
  /// resolveBrodDaemon and resolveJavaHome at the same time, with one
  /// progress display for both; returns when both have ended. The outcome
  /// fails only when the call itself does.
  virtual Outcome<ColdSteps> resolveBrodDaemonAndJavaHome(
      const ProcessState& state, const std::string& jvmId,
      const std::optional<std::string>& indexVersion) const noexcept = 0;
  /// The resolver's process-wide HTTP proxy set-up; the proxy properties it
  /// sets come back as the call's changes. Answers what it read. Values the
  /// resolver keeps per process are read by the first set-up only, so the
  /// answer is whole for the first call of a process.
  virtual Outcome<ProxySetupReads> proxySetup(const ProcessState& state) const noexcept = 0;

 protected:
  ~ResolverModule() = default;
};

/// The file name of the module, looked up in the executable's own directory.
#ifdef _WIN32
inline constexpr const char* kResolverModuleFile = "brod-resolver.dll";
#else
inline constexpr const char* kResolverModuleFile = "libbrod-resolver.so";
#endif
/// The name of the module's only exported symbol, an extern "C" function of
/// type ResolverModuleEntry.
inline constexpr const char* kResolverModuleEntry = BROD_RESOLVER_MODULE_NAME_OF(BROD_RESOLVER_MODULE_ENTRY);
using ResolverModuleEntry = const ResolverModule* (*)() noexcept;

}  // namespace brod::resolver_interface
