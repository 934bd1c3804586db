// The entry of libbrod-resolver.so: the launcher's ResolverModule interface
// over the cold-path libraries.

#include "brod/launcher/yaml/config_reader.h"
#include "brod/resolver_module/module_call.h"

namespace {

using brod::resolver_interface::Outcome;
using brod::resolver_interface::ProcessState;
using brod::resolver_interface::YamlReadResult;

class Module final : public brod::resolver_interface::ResolverModule {
 public:
  Outcome<YamlReadResult> readYaml(const ProcessState& state, std::string_view text) const noexcept override {
    return brod::resolver_module::runCall<YamlReadResult>(state,
                                                          [&] { return brod::launcher::yaml::readYamlText(text); });
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const brod::resolver_interface::ResolverModule*
BROD_RESOLVER_MODULE_ENTRY() noexcept {
  static const Module module;
  return &module;
}
