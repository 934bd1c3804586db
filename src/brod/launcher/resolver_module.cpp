#include "brod/launcher/resolver_module.h"

#include <filesystem>

#include "platform/dynamic_library.h"
#include "platform/failure.h"
#include "platform/process.h"

namespace brod::launcher {

const ResolverModule& resolverModule() {
  static const ResolverModule* module = [] {
    std::filesystem::path file = std::filesystem::path(platform::executablePath()).parent_path() / kResolverModuleFile;
    platform::DynamicLibrary library = platform::DynamicLibrary::open(file.string());
    using Entry = const ResolverModule* (*)();
    auto entry = reinterpret_cast<Entry>(library.symbol(kResolverModuleEntry));
    const ResolverModule* loaded = entry();
    if (loaded == nullptr) {
      throw platform::Failure(platform::kIllegalStateException,
                              "The resolver module " + file.string() + " gave no interface");
    }
    return loaded;
  }();
  return *module;
}

}  // namespace brod::launcher
