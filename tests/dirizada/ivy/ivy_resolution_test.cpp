// A whole resolution through the driver over an Ivy layout in a temporary
// directory, read through `file:` URLs: descriptors, version listings for a
// "latest.integration" choice and an interval, and the chosen artifacts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dirizada/core/resolution_process.h"
#include "dirizada/ivy/file_fetch.h"
#include "dirizada/ivy/ivy_repository.h"
#include "support/temp_dir.h"

namespace dirizada::ivy {
namespace {

// A descriptor with the configurations compile and default (extending
// compile), a jar and a sources jar, and dependencies mapped from compile.
std::string descriptor(const std::string& module, const std::string& revision,
                       const std::vector<std::pair<std::string, std::string>>& dependencies = {}) {
  std::string xml = R"(<ivy-module version="2.0"><info organisation="org.example" module=")" + module +
                    R"(" revision=")" + revision + R"("/>
    <configurations><conf name="compile"/><conf name="default" extends="compile"/><conf name="sources"/></configurations>
    <publications>
      <artifact name=")" +
                    module + R"(" conf="compile"/>
      <artifact name=")" +
                    module + R"(" type="src" ext="jar" classifier="sources" conf="sources"/>
    </publications><dependencies>)";
  for (const auto& [name, rev] : dependencies) {
    xml += R"(<dependency org="org.example" name=")" + name + R"(" rev=")" + rev + R"(" conf="compile->default"/>)";
  }
  return xml + "</dependencies></ivy-module>";
}

class IvyResolutionTest : public ::testing::Test {
 protected:
  void publish(const std::string& module, const std::string& revision,
               const std::vector<std::pair<std::string, std::string>>& dependencies = {}) const {
    const std::string directory = "org.example/" + module + "/" + revision + "/";
    root_.write(directory + "ivys/ivy.xml", descriptor(module, revision, dependencies));
    root_.write(directory + "jars/" + module + ".jar", "jar");
    root_.write(directory + "srcs/" + module + "-sources.jar", "sources");
  }

  std::string base() const { return "file:" + root_.path().string() + "/"; }

  testing_support::TempDir root_;
  testing::FileFetch fetch_;
};

TEST_F(IvyResolutionTest, ResolvesAGraphWithListedVersionsAndSelectsItsArtifacts) {
  publish("app", "1.0", {{"lib", "latest.integration"}, {"util", "[1.0,2.0)"}});
  publish("lib", "1.0", {{"util", "1.0"}});
  publish("lib", "1.1", {{"util", "1.0"}});
  publish("lib", "2.0-SNAPSHOT", {{"util", "1.5"}});
  publish("util", "1.0");
  publish("util", "1.5");
  publish("util", "2.0");

  const auto repository = IvyRepository::parse(base() + "[defaultPattern]", {}).right();
  const auto root = core::Dependency::apply(
      {.module = core::Module::apply(core::Organization("org.example"), core::ModuleName("app")),
       .versionConstraint = version::VersionConstraint::apply("1.0"),
       .variantSelector = core::VariantSelector::ConfigurationBased{core::Configuration::defaultConfiguration}});
  const core::Resolution start = core::Resolution::apply().withRootDependencies({root});
  const core::Resolution resolution =
      core::ResolutionProcess::apply(start)
          .run0(core::ResolutionProcess::fetch0({repository}, fetch_.function(), {}), -1)
          .unsafeRun(platform::ExecutionContext::global());

  ASSERT_TRUE(resolution.isDone());
  EXPECT_TRUE(resolution.errors0().empty());
  std::vector<std::string> retained;
  for (const auto& [module, version] : resolution.retainedVersions()) {
    retained.push_back(module->name().value() + ":" + version.repr());
  }
  std::sort(retained.begin(), retained.end());
  EXPECT_EQ(retained, (std::vector<std::string>{"app:1.0", "lib:2.0-SNAPSHOT", "util:1.5"}));

  // The versions of lib and util came from their directory listings.
  const auto fetched = fetch_.urls();
  for (const std::string module : {"lib", "util"}) {
    EXPECT_NE(std::find(fetched.begin(), fetched.end(), base() + "org.example/" + module + "/.links"), fetched.end())
        << module;
  }

  std::vector<std::string> artifacts;
  for (const auto& [dependency, publication, artifact] :
       resolution.dependencyArtifacts0(std::nullopt, std::nullopt, true)) {
    artifacts.push_back(artifact.url + (artifact.changing ? " changing" : ""));
  }
  const std::string org = base() + "org.example/";
  EXPECT_EQ(artifacts, (std::vector<std::string>{
                           org + "app/1.0/jars/app.jar",
                           org + "lib/2.0-SNAPSHOT/jars/lib.jar changing",
                           org + "util/1.5/jars/util.jar",
                       }));

  const auto sources = resolution.dependencyArtifacts0(std::vector{core::Classifier::sources}, std::nullopt, true);
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(std::get<2>(sources[2]).url, org + "util/1.5/srcs/util-sources.jar");
}

}  // namespace
}  // namespace dirizada::ivy
