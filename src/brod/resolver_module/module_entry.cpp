// The entry of libbrod-resolver.so: the launcher's ResolverModule interface
// over the cold-path libraries.

#include "brod/launcher/resolver/dirizada_client.h"
#include "brod/launcher/yaml/config_reader.h"
#include "brod/resolver_module/module_call.h"
#include "dirizada/platform_resolve.h"
#include "platform/fs.h"

namespace {

using brod::resolver_interface::FileIdentity;
using brod::resolver_interface::Outcome;
using brod::resolver_interface::ProcessState;
using brod::resolver_interface::YamlReadResult;

class Module final : public brod::resolver_interface::ResolverModule {
 public:
  Outcome<YamlReadResult> readYaml(const ProcessState& state, std::string_view text) const noexcept override {
    return brod::resolver_module::runCall<YamlReadResult>(state,
                                                          [&] { return brod::launcher::yaml::readYamlText(text); });
  }
  Outcome<std::vector<std::string>> resolveBrodDaemon(const ProcessState& state) const noexcept override {
    return brod::resolver_module::runCall<std::vector<std::string>>(state, [] {
      std::vector<std::string> classPath;
      for (const auto& file : brod::launcher::resolver::DirizadaClient::resolveBrodDaemon()) {
        classPath.push_back(file.string());
      }
      return classPath;
    });
  }
  Outcome<std::string> resolveJavaHome(const ProcessState& state, const std::string& jvmId,
                                       const std::optional<std::string>& indexVersion) const noexcept override {
    return brod::resolver_module::runCall<std::string>(
        state, [&] { return brod::launcher::resolver::DirizadaClient::resolveJavaHome(jvmId, indexVersion).string(); });
  }
  Outcome<std::vector<FileIdentity>> proxySetup(const ProcessState& state) const noexcept override {
    return brod::resolver_module::runCall<std::vector<FileIdentity>>(state, [] {
      std::vector<FileIdentity> inputs;
      for (const auto& file : dirizada::PlatformResolve::proxySetupInputs()) {
        inputs.push_back({file.string(), platform::fileIdentity(file)});
      }
      dirizada::PlatformResolve::proxySetup();
      return inputs;
    });
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const brod::resolver_interface::ResolverModule*
BROD_RESOLVER_MODULE_ENTRY() noexcept {
  static const Module module;
  return &module;
}
