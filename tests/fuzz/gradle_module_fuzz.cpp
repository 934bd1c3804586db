// Gradle module metadata files as a Maven repository reads them: decoded,
// turned into a project with the coordinates asked for, and every variant's
// files resolved against the version directory.

#include "dirizada/core/dependency.h"
#include "dirizada/maven/maven_repository_internal.h"
#include "fuzz/fuzz_input.h"

namespace {

using dirizada::maven::MavenRepositoryInternal;

const MavenRepositoryInternal& repository() {
  // Built on the first call and shared by later inputs, so it must stay free of state that one
  // input could leave for the next.
  static const MavenRepositoryInternal worker("https://repo.example/m2", std::nullopt, std::nullopt, true);
  return worker;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace core = dirizada::core;
  const auto module = core::Module::apply(core::Organization("org.acme"), core::ModuleName("lib"));
  brod::fuzz::refusalsAllowed([&] {
    const auto project = MavenRepositoryInternal::parseModule(
        module, "1.0", brod::fuzz::textOf(data, size), "https://repo.example/m2/org/acme/lib/1.0/lib-1.0.module");
    // Leaves the lambda only; metadata that can't be decoded is an ordinary result.
    if (project.isLeft()) return;
    // The project must carry the coordinates asked for, whatever the input says.
    if (*project.right().module() != *module) __builtin_trap();
    const auto dependency = core::Dependency::apply(
        {module, dirizada::version::VersionConstraint::apply("1.0"), core::VariantSelector::AttributesBased::empty0()});
    // Each variant's own attributes become the matchers used to select it. A variant with files
    // but no attributes entry gets an empty map.
    for (const auto& [variant, files] : project.right().variantPublications()) {
      core::VariantSelector::AttributesBased::Matchers matchers;
      for (const auto& [name, value] : project.right().variants().contains(variant)
                                           ? project.right().variants().at(variant)
                                           : core::VariantAttributeMap{}) {
        matchers.insert(core::VariantMatcher::fromString(name, value + "!"));
      }
      // Wrapped once more inside the loop, so a refusal for one variant doesn't keep the others
      // from being tried.
      brod::fuzz::refusalsAllowed([&] {
        for (const auto& [file, artifact] : repository().moduleArtifacts(
                 *dependency->withVariantSelector(core::VariantSelector::AttributesBased(std::move(matchers))),
                 project.right(), std::nullopt)) {
          // A file URL without a colon is taken as relative and must resolve below the repository:
          // "a.jar" has to begin with its root. One with a colon, such as a full https address,
          // may lead elsewhere.
          if (!artifact.url.starts_with("https://repo.example/m2/") && file.url.find(':') == std::string::npos) {
            __builtin_trap();
          }
        }
      });
    }
  });
  return 0;
}
