/*
 * Checks how a launcher setting is looked up: a settings file of its own comes first, then
 * build.brod.yaml, then the header of build.brod. The tests write these files into a temporary
 * project and read them through a context whose environment and YAML reader belong to the fixture.
 * Parsed values are reused between lookups while interpolation of variables is done afresh, so the
 * tests count YAML reads and change the environment in between. Broken headers must raise failures
 * whose texts are checked as well.
 */
#include "brod/launcher/project_settings.h"

#include <gtest/gtest.h>

#include "brod/yaml/config_reader.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace brod::launcher {
namespace {

using testing_support::TempDir;
using Values = std::vector<std::string>;

class ProjectSettingsTest : public ::testing::Test {
 protected:
  // Each call makes a fresh context, so whatever carries over between two lookups is not held in
  // the context itself. The lambdas refer to the fixture, which must outlive the context.
  SettingsContext context() {
    SettingsContext c;
    c.projectDirectory = project_.path();
    c.outputDirectory = project_ / "out";
    // The environment is copied when asked for, so a test can change environment_ after making the
    // context.
    c.environment = [this] { return environment_; };
    c.readYaml = [this](std::string_view text) {
      ++yamlReads_;
      return yaml::readYamlText(text);
    };
    return c;
  }

  // The message of the grammar failure that reading "brod-opts" raises.
  std::string grammarFailure() {
    // Only the grammar failure is caught; a failure of another type leaves this function and fails
    // the test with its own message.
    try {
      loadBrodConfig(context(), "brod-opts");
    } catch (const BuildHeaderDeserializationFailure& failure) {
      return failure.message().value_or("");
    }
    ADD_FAILURE() << "no grammar failure";
    return {};
  }

  TempDir project_;
  std::map<std::string, std::string> environment_{{"HOME", "/home/u"}};
  int yamlReads_ = 0;
};

struct PrecedenceCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> files;
  const char* key;
  Values expected;
};

class SettingsPrecedenceTest : public ProjectSettingsTest, public ::testing::WithParamInterface<PrecedenceCase> {};

TEST_P(SettingsPrecedenceTest, TakesTheFirstSourceThatExists) {
  // Names with a slash, such as ".brod-opts/x", put a directory where the settings file would be.
  for (const auto& [name, content] : GetParam().files) project_.write(name, content);
  EXPECT_EQ(loadBrodConfig(context(), GetParam().key), GetParam().expected);
}

// The first source that exists decides alone, even when it lacks the key: the yaml row gets
// nothing although build.brod has a value. A directory in place of the settings file also ends the
// search. Scalars keep their written text, so 17.0 does not become 17 and yes does not become
// true.
INSTANTIATE_TEST_SUITE_P(
    Sources, SettingsPrecedenceTest,
    ::testing::Values(
        PrecedenceCase{"nothing", {}, "brod-opts", {}},
        PrecedenceCase{"settings file beats header",
                       {{".brod-jvm-version", "# comment\n\nzulu:17"}, {"build.brod", "//| brod-jvm-version: 11\n"}},
                       "brod-jvm-version",
                       {"zulu:17"}},
        PrecedenceCase{"settings file keeps blanks, interpolates",
                       {{".brod-jvm-opts", "  -Xss4m  \n   # skipped\n-Dh=$HOME\r\n"}},
                       "brod-jvm-opts",
                       {"  -Xss4m  ", "-Dh=/home/u"}},
        PrecedenceCase{"yaml file beats build.brod even without the key",
                       {{"build.brod.yaml", "brod-opts: [a]\n"}, {"build.brod", "//| brod-jvm-opts: [b]\n"}},
                       "brod-jvm-opts",
                       {}},
        PrecedenceCase{"header sequence with interpolation",
                       {{"build.brod", "//| brod-jvm-opts:\n//|   - -Xmx1g\n//|   - -Dhome=$HOME\ncode\n"}},
                       "brod-jvm-opts",
                       {"-Xmx1g", "-Dhome=/home/u"}},
        PrecedenceCase{"integer value", {{"build.brod", "//| brod-jvm-version: 21\n"}}, "brod-jvm-version", {"21"}},
        PrecedenceCase{"float value", {{"build.brod", "//| brod-jvm-version: 17.0\n"}}, "brod-jvm-version", {"17.0"}},
        PrecedenceCase{"boolean value", {{"build.brod.yaml", "brod-opts: yes\nx: TRUE\n"}}, "brod-opts", {"yes"}},
        PrecedenceCase{"null value", {{"build.brod.yaml", "brod-opts:\n"}}, "brod-opts", {}},
        PrecedenceCase{"comments only", {{"build.brod", "//| # nothing here\n"}}, "brod-opts", {}},
        PrecedenceCase{"root is a list", {{"build.brod.yaml", "- brod-opts\n"}}, "brod-opts", {}},
        PrecedenceCase{"settings entry is a directory",
                       {{".brod-opts/x", "a"}, {"build.brod.yaml", "brod-opts: b\n"}},
                       "brod-opts",
                       {}}),
    testing_support::CaseName());

TEST_F(ProjectSettingsTest, FirstValueHelpers) {
  // The helper takes the first element of a list and drops the rest; a key that is absent gives
  // nullopt.
  project_.write("build.brod.yaml", "brod-jvm-version: [zulu:17, ignored]\n");
  EXPECT_EQ(brodJvmVersion(context()), "zulu:17");
  EXPECT_EQ(brodJvmIndexVersion(context()), std::nullopt);
}

TEST_F(ProjectSettingsTest, InterpolationVariablesOverrideTheEnvironment) {
  // Both names are set in the environment on purpose, to show that the launcher's own values win
  // over inherited ones, while HOME passes through.
  environment_["PWD"] = "/elsewhere";
  environment_["BROD_VERSION"] = "0";
  auto variables = interpolationVariables(context());
  EXPECT_EQ(variables["PWD"], project_.path().string());
  EXPECT_EQ(variables["WORKSPACE"], project_.path().string());
  EXPECT_NE(variables["BROD_VERSION"], "0");
  EXPECT_FALSE(variables["BROD_BIN_PLATFORM"].empty());
  EXPECT_EQ(variables["HOME"], "/home/u");
}

TEST_F(ProjectSettingsTest, CachedValuesAreReinterpolatedOnEveryLookup) {
  project_.write("build.brod", "//| brod-opts: [\"--home=$HOME\"]\n");
  EXPECT_EQ(loadBrodConfig(context(), "brod-opts"), Values{"--home=/home/u"});
  // The file stays the same and only the variable changes. The new result with a single YAML read
  // shows that the text is kept with $HOME still in it and filled in at each lookup.
  environment_["HOME"] = "/other";
  EXPECT_EQ(loadBrodConfig(context(), "brod-opts"), Values{"--home=/other"});
  EXPECT_EQ(yamlReads_, 1) << "an unchanged header is parsed once";
  // The cached text does not hide a missing variable: the lookup fails instead of leaving the name
  // or an empty string in the value.
  environment_.erase("HOME");
  try {
    loadBrodConfig(context(), "brod-opts");
    FAIL() << "a variable gone missing must be reported";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.message().value_or(""), "Cannot interpolate missing env var 'HOME'");
  }
}

TEST_F(ProjectSettingsTest, AContextLooksForTheBuildFileOnce) {
  project_.write("build.brod", "//| brod-opts: header\n");
  const SettingsContext settings = context();
  EXPECT_EQ(settings.buildFile(), "build.brod");
  EXPECT_EQ(loadBrodConfig(settings, "brod-opts"), Values{"header"});
  // The yaml file would win, but the first context has already settled on build.brod and stays
  // with it; only a new context sees the new file.
  project_.write("build.brod.yaml", "brod-opts: yaml\n");
  EXPECT_EQ(loadBrodConfig(settings, "brod-opts"), Values{"header"});
  EXPECT_EQ(loadBrodConfig(context(), "brod-opts"), Values{"yaml"});
}

TEST_F(ProjectSettingsTest, AnEditedHeaderIsParsedAgain) {
  project_.write("build.brod", "//| brod-opts: a\n");
  EXPECT_EQ(loadBrodConfig(context(), "brod-opts"), Values{"a"});
  project_.write("build.brod", "//| brod-opts: b\n");
  EXPECT_EQ(loadBrodConfig(context(), "brod-opts"), Values{"b"});
  // One read for each version of the header, so the edit was noticed and nothing was parsed more
  // than once.
  EXPECT_EQ(yamlReads_, 2);
}

TEST_F(ProjectSettingsTest, HeaderErrorsAreReportedEvenWhenCached) {
  project_.write("build.brod", "//| brod-opts: a\n");
  loadBrodConfig(context(), "brod-opts");
  project_.write("build.brod", "//| brod-opts: a\n//|x\n");
  try {
    loadBrodConfig(context(), "brod-opts");
    FAIL();
  } catch (const platform::Failure& failure) {
    // rfind with position 0 matches only at the start, so this checks a prefix and leaves the rest
    // of the message open.
    EXPECT_EQ(failure.message().value_or("").rfind("[error] build.brod:2:1\n//|x\n^\n", 0), 0u);
  }
}

TEST_F(ProjectSettingsTest, GrammarErrorsHaveTheirOwnFailure) {
  project_.write("build.brod", "//| brod-opts: [a\n");
  const std::string message = grammarFailure();
  EXPECT_EQ(message.rfind("Failed de-serializing build header in build.brod: line ", 0), 0u) << message;
  // A header that fails to parse must leave no cache entry behind for a later lookup to find.
  EXPECT_FALSE(std::filesystem::exists(project_ / "out/brod-launcher/brod-opts"));
}

// The error quotes the header's line: what it holds must not reach the
// terminal raw.
TEST_F(ProjectSettingsTest, AGrammarErrorQuotesTheLineEscaped) {
  project_.write("build.brod", "//| brod-opts: [a\x1b]0;title\x07b\n//| x: {\n");
  const std::string message = grammarFailure();
  // The ESC byte has to appear as the six visible characters of its escape.
  EXPECT_NE(message.find("[a\\u001B]0;title"), std::string::npos) << message;
  EXPECT_EQ(message.find_first_of("\x1b\x07"), std::string::npos) << message;
}

TEST(SettingValues, NonStringElementsGiveTheirTextForm) {
  // In a list the null is dropped and the other elements become text, a map as {a=b}. A map that
  // is not in a list counts as one value.
  YamlReadResult result = yaml::readYamlText("k: [1, ~, true, {a: b}]\nm: {x: 1}\n");
  EXPECT_EQ(settingValues(result.root, "k"), (Values{"1", "true", "{a=b}"}));
  EXPECT_EQ(settingValues(result.root, "m"), Values{"{x=1}"});
}

}  // namespace
}  // namespace brod::launcher
