// Every POM of the system's Maven repository, looked up through a "file:"
// repository: the real-world shapes of POMs (parents, properties, profiles,
// relocations, odd encodings) that hand-written ones miss.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "dirizada/maven/maven_repository.h"
#include "maven_tree.h"
#include "support/file_url.h"

namespace dirizada::maven {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemRepository = "/usr/share/maven-repo";

struct Coordinates {
  std::string organization, name, version;
};

// org/segments/name/version/name-version.pom; none for other files.
std::optional<Coordinates> coordinatesOf(const fs::path& relative) {
  std::vector<std::string> parts;
  for (const auto& part : relative) parts.push_back(part.string());
  if (parts.size() < 4) return std::nullopt;
  const std::string& version = parts[parts.size() - 2];
  const std::string& name = parts[parts.size() - 3];
  if (parts.back() != name + "-" + version + ".pom") return std::nullopt;
  std::string organization;
  for (std::size_t i = 0; i + 3 < parts.size(); ++i) organization += (i ? "." : "") + parts[i];
  return Coordinates{organization, name, version};
}

TEST(MavenSystemRepositoryTest, EveryPomIsFound) {
  if (!fs::is_directory(kSystemRepository)) GTEST_SKIP() << kSystemRepository << " is absent";
  const auto repository = MavenRepository::apply(testing_support::fileUrl(kSystemRepository));
  maven_testing::RecordingFetch fetch;
  std::size_t found = 0;
  std::vector<std::string> failures;
  std::map<std::string, std::shared_ptr<const core::Module>> modules;
  for (const auto& entry : fs::recursive_directory_iterator(kSystemRepository)) {
    if (entry.path().extension() != ".pom") continue;
    const auto coordinates = coordinatesOf(fs::relative(entry.path(), kSystemRepository));
    if (!coordinates) continue;
    const auto module =
        core::Module::apply(core::Organization(coordinates->organization), core::ModuleName(coordinates->name));
    const auto result = repository->find0(module, version::Version(coordinates->version), fetch.fetch())
                            .computation()
                            .unsafeRun(platform::ExecutionContext::global());
    modules.emplace(module->repr(), module);
    if (result.isRight()) {
      ++found;
    } else {
      failures.push_back(entry.path().string() + ": " + result.left());
    }
  }
  for (const auto& [name, module] : modules) {
    const auto listing =
        repository->versions(module, fetch.fetch()).computation().unsafeRun(platform::ExecutionContext::global());
    if (listing.isLeft()) failures.push_back(name + ": " + listing.left());
  }
  std::cout << "POMs found: " << found << ", modules listed: " << modules.size() << ", failed: " << failures.size()
            << "\n";
  EXPECT_GT(found, 0u);
  EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace
}  // namespace dirizada::maven
