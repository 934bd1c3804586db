// The entry point of libbrod-resolver.so: one object implementing the
// launcher's ResolverModule interface over the cold-path libraries.

#include "brod/launcher/resolver_module.h"
#include "brod/launcher/yaml/config_reader.h"

namespace {

class Module final : public brod::launcher::ResolverModule {
 public:
  brod::launcher::YamlReadResult readYaml(std::string_view text) const override {
    return brod::launcher::yaml::readYamlText(text);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const brod::launcher::ResolverModule* brodResolverModuleV1() {
  static const Module module;
  return &module;
}
