// The entry of libbrod-resolver.so (brod-resolver.dll on Windows): the
// launcher's ResolverModule interface over the cold-path libraries.

#include <thread>

#include "brod/resolver_module/module_call.h"
#include "brod/resolver_module/traced_proxy_setup.h"
#include "brod/resolver_requests/dirizada_client.h"
#include "brod/yaml/config_reader.h"

namespace {

using brod::resolver_interface::ColdSteps;
using brod::resolver_interface::Outcome;
using brod::resolver_interface::ProcessState;
using brod::resolver_interface::ProxySetupReads;
using brod::resolver_interface::YamlReadResult;
using brod::resolver_requests::DirizadaClient;

std::vector<std::string> classPathOf(const DirizadaClient::Logger& logger) {
  std::vector<std::string> classPath;
  for (const auto& file : DirizadaClient::resolveBrodDaemon(logger)) classPath.push_back(file.string());
  return classPath;
}

// One step's own result or failure, so that either can fail alone.
template <class Variant, class Step>
Variant attempt(Step&& step) noexcept {
  // Nothing may escape from here: on the second thread it would end the process, and on the
  // calling thread it would destroy a std::thread not yet joined, which does the same.
  try {
    return std::forward<Step>(step)();
  } catch (...) {
    return brod::resolver_module::failureValueOf(std::current_exception());
  }
}

// Holds no data of its own; each override hands its work to runCall, which seeds the stores first
// and turns a throw into a failure value.
class Module final : public brod::resolver_interface::ResolverModule {
 public:
  Outcome<YamlReadResult> readYaml(const ProcessState& state, std::string_view text) const noexcept override {
    return brod::resolver_module::runCall<YamlReadResult>(state, [&] { return brod::yaml::readYamlText(text); });
  }
  Outcome<std::vector<std::string>> resolveBrodDaemon(const ProcessState& state) const noexcept override {
    // The display is created inside the body, so a failure to create it also comes back as a
    // value.
    return brod::resolver_module::runCall<std::vector<std::string>>(
        state, [] { return classPathOf(DirizadaClient::progressDisplay()); });
  }
  Outcome<std::string> resolveJavaHome(const ProcessState& state, const std::string& jvmId,
                                       const std::optional<std::string>& indexVersion) const noexcept override {
    return brod::resolver_module::runCall<std::string>(
        state, [&] { return DirizadaClient::resolveJavaHome(jvmId, indexVersion).string(); });
  }
  Outcome<ColdSteps> resolveBrodDaemonAndJavaHome(
      const ProcessState& state, const std::string& jvmId,
      const std::optional<std::string>& indexVersion) const noexcept override {
    return brod::resolver_module::runCall<ColdSteps>(state, [&] {
      // Their downloads share the one display; it ends with the last of them.
      const DirizadaClient::Logger logger = DirizadaClient::progressDisplay();
      ColdSteps steps;
      // The two threads write different members of steps, so no lock is needed. If the thread
      // cannot be started, the throw reaches runCall and the whole outcome fails, with neither
      // step's result.
      std::thread jvm([&] {
        steps.javaHome = attempt<decltype(steps.javaHome)>(
            [&] { return DirizadaClient::resolveJavaHome(jvmId, indexVersion, logger).string(); });
      });
      steps.classPath = attempt<decltype(steps.classPath)>([&] { return classPathOf(logger); });
      // The join must come before the return, since the other thread writes into steps by
      // reference.
      jvm.join();
      return steps;
    });
  }
  Outcome<ProxySetupReads> proxySetup(const ProcessState& state) const noexcept override {
    return brod::resolver_module::runCall<ProxySetupReads>(state, brod::resolver_module::tracedProxySetup);
  }
};

}  // namespace

// With extern "C" the symbol is plain brodResolverModuleV7, the same text that
// kResolverModuleEntry holds for the lookup.
extern "C" BROD_RESOLVER_MODULE_EXPORT const brod::resolver_interface::ResolverModule*
BROD_RESOLVER_MODULE_ENTRY() noexcept {
  // Built on the first call and owned by the module; the caller borrows the pointer, and the
  // interface's protected destructor keeps it from deleting the object.
  static const Module module;
  return &module;
}
