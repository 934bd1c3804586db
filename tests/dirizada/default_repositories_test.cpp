// The default repository list: the variable, the property, the configuration
// file and the built-in list, in that order, with one warning block for each
// setting that does not parse.

#include <gtest/gtest.h>

#include "dirizada/dirizada_env.h"
#include "dirizada/local_repositories.h"
#include "dirizada/maven/maven_repository.h"
#include "platform/failure.h"
#include "support/temp_dir.h"

namespace dirizada {
namespace {

using util::EnvValues;

// Turns each repository into text that can be compared. A Maven repository gives its root; the
// pointer form of dynamic_cast yields null for another kind, which then gives its toString(), the
// form the built-in list below uses for its Ivy entry.
std::vector<std::string> roots(const DirizadaEnv::Repositories& repositories) {
  std::vector<std::string> result;
  for (const auto& repository : repositories) {
    const auto* maven = dynamic_cast<const maven::MavenRepository*>(repository.get());
    result.push_back(maven ? maven->root() : repository->toString());
  }
  return result;
}

// Settings are passed in as values, so no test has to touch the process environment. gtest builds
// a fresh fixture for each test, and with it a fresh directory.
class DefaultRepositories : public ::testing::Test {
 protected:
  // A configuration file that does not exist: the store is empty.
  EnvValues noConfig() const { return {directory_.file("absent.json"), std::nullopt}; }
  // The path takes the place of the variable and the property stays unset. Each call writes the
  // same config.json, so a test with several configurations has to use one before it makes the
  // next.
  EnvValues config(std::string_view json) const {
    return {directory_.write("config.json", json).string(), std::nullopt};
  }

  // The list and what was written on stderr.
  std::pair<std::vector<std::string>, std::string> run(const EnvValues& setting, const EnvValues& configFile) {
    ::testing::internal::CaptureStderr();
    // This must run between the start and the end of the capture. A throw here would leave the
    // capture open, so run() suits settings that give a list; the refused cases further down call
    // defaultRepositories directly.
    const auto repositories = DirizadaEnv::defaultRepositories(setting, configFile);
    return {roots(repositories), ::testing::internal::GetCapturedStderr()};
  }

  testing_support::TempDir directory_;
};

// The sources that parse, or are absent, give their list without any warning.
TEST_F(DefaultRepositories, SourcesInOrder) {
  const std::vector<std::string> builtIn = {LocalRepositories::ivy2Local()->toString(),
                                            "https://repo1.maven.org/maven2"};
  const std::vector<std::string> pair = {"https://a.example/m", "https://b.example/m"};
  const struct {
    const char* name;
    EnvValues setting;
    std::vector<std::string> roots;
  } cases[] = {
      {"blanks around and between", {" \thttps://a.example/m \n https://b.example/m ", std::nullopt}, pair},
      {"bars", {"https://a.example/m|https://b.example/m", std::nullopt}, pair},
      {"whitespace wins over bars",
       {"https://a.example/m|x https://b.example/m", std::nullopt},
       {"https://a.example/m|x", "https://b.example/m"}},
      {"bars alone", {"|||", "https://p.example/m"}, {}},
      {"blank variable, then property", {"   ", "https://p.example/m"}, {"https://p.example/m"}},
      {"unset variable, then property", {std::nullopt, "central"}, {"https://repo1.maven.org/maven2"}},
      {"nothing set", {std::nullopt, std::nullopt}, builtIn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The binding hides the function roots() for the rest of the loop body.
    const auto [roots, warnings] = run(c.setting, noConfig());
    EXPECT_EQ(roots, c.roots);
    EXPECT_EQ(warnings, "");
  }
}

TEST_F(DefaultRepositories, EachBadSettingWarnsOnceAndTheNextSourceIsTried) {
  {
    // One bad entry rejects the whole setting: the valid "central" between bad1 and bad2 is
    // dropped too, and both bad entries are reported under a single heading.
    const auto [roots, warnings] = run({"bad1 central bad2", "https://p.example/m"}, noConfig());
    EXPECT_EQ(roots, std::vector<std::string>{"https://p.example/m"});
    EXPECT_EQ(warnings,
              "Ignoring environment variable DIRIZADA_REPOSITORIES, error parsing repositories from it:\n"
              "  Error parsing URL bad1 (no protocol)\n"
              "  Error parsing URL bad2 (no protocol)\n\n");
  }
  {
    // Both settings fail here, so two blocks appear in the order of the sources, each closed by a
    // blank line, and the file's list is used.
    const auto [roots, warnings] =
        run({"bad1", "bad2"}, config(R"({"repositories": {"default": ["https://c.example/m"]}})"));
    EXPECT_EQ(roots, std::vector<std::string>{"https://c.example/m"});
    EXPECT_EQ(warnings,
              "Ignoring environment variable DIRIZADA_REPOSITORIES, error parsing repositories from it:\n"
              "  Error parsing URL bad1 (no protocol)\n\n"
              "Ignoring Java property dirizada.repositories, error parsing repositories from it:\n"
              "  Error parsing URL bad2 (no protocol)\n\n");
  }
}

// The word has no special meaning in the variable. It is parsed as a URL, fails for want of a
// protocol, and the search goes on to the two built-in repositories.
TEST_F(DefaultRepositories, DefaultIsJustARepositoryText) {
  const auto [roots, warnings] = run({"default", std::nullopt}, noConfig());
  EXPECT_EQ(roots.size(), 2u);
  EXPECT_EQ(warnings,
            "Ignoring environment variable DIRIZADA_REPOSITORIES, error parsing repositories from it:\n"
            "  Error parsing URL default (no protocol)\n\n");
}

TEST_F(DefaultRepositories, ConfigurationFile) {
  // An empty array is a valid answer and does not lead on to the built-in list.
  EXPECT_EQ(run({}, config(R"({"repositories": {"default": []}})")).first, std::vector<std::string>{});
  EXPECT_EQ(run({}, config(R"({"repositories": {"default": ["central", "https://c.example/m/"]}})")).first,
            (std::vector<std::string>{"https://repo1.maven.org/maven2", "https://c.example/m"}));
  // A file without the repositories key counts as no setting, which leaves the two built-in
  // entries.
  EXPECT_EQ(run({}, config(R"({"other": 1})")).first.size(), 2u);

  // Unlike a bad variable or property, a bad file ends the call with a Failure. The message names
  // the entries "one" and "two" but not the valid "central" between them.
  const struct {
    const char* json;
    const char* message;
  } refused[] = {
      {R"({"repositories": {"default": ["one", "central", "two"]}})",
       "Malformed repositories:\nError parsing URL one (no protocol)\nError parsing URL two (no protocol)"},
      {R"({"repositories": {"default": "central"}})", "Error parsing repositories.default value"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.json);
    try {
      DirizadaEnv::defaultRepositories({}, config(c.json));
      ADD_FAILURE() << "no failure";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.message(), c.message);
    }
  }
  EXPECT_THROW(DirizadaEnv::defaultRepositories({}, config("{not json")), platform::Failure);
}

}  // namespace
}  // namespace dirizada
