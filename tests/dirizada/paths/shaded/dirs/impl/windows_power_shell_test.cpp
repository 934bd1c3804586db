#include "dirizada/paths/shaded/dirs/impl/windows_power_shell.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/base64.h"
#include "platform/process.h"
#include "platform/text.h"
#include "support/failure_text.h"
#include "support/temp_dir.h"

namespace dirizada::paths::shaded::dirs::impl {
namespace {

using testing_support::failureText;

std::string fromUtf16LeBase64(const std::string& encoded) {
  const auto bytes = platform::base64Decode(encoded);
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) units.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
  return platform::fromUtf16(units);
}

// A provider over a fake environment whose runs are recorded and scripted.
struct Fixture {
  std::map<std::string, std::string> env;
  std::map<std::string, std::string> properties;
  std::vector<std::vector<std::string>> runs;
  std::map<std::string, Lines> answers;  // by executable; absent: an I/O failure
  testing_support::TempDir dir;

  void write(const std::string& name) { dir.write(name, ""); }

  WindowsPowerShell provider() {
    PowerShellContext context;
    context.getEnv = [this](const std::string& name) -> std::optional<std::string> {
      const auto found = env.find(name);
      return found == env.end() ? std::nullopt : std::optional(found->second);
    };
    context.getProperty = [this](const std::string& name) -> std::optional<std::string> {
      const auto found = properties.find(name);
      return found == properties.end() ? std::nullopt : std::optional(found->second);
    };
    context.programFilesPowerShell = (dir / "ProgramFiles").string();
    context.run = [this](std::size_t, const std::vector<std::string>& command) {
      runs.push_back(command);
      const auto found = answers.find(command.front());
      if (found == answers.end()) throw platform::ioFailure("cannot run " + command.front());
      return found->second;
    };
    return WindowsPowerShell(context);
  }
};

TEST(WindowsPowerShellTest, EncodesThePrefixOnceAndAppendsTheCalls) {
  EXPECT_EQ(WindowsPowerShell::scriptPrefix().size(), 600u);
  const std::string encoded = WindowsPowerShell::encodedCommand({kRoamingAppData, kLocalAppData});
  EXPECT_EQ(encoded.substr(0, 1600), WindowsPowerShell::toUTF16LEBase64(WindowsPowerShell::scriptPrefix()));
  const std::string calls =
      "[Dir]::GetKnownFolderPath(\"3EB685DB-65F9-4CF6-A03A-E3EF65729F3D\")\n"
      "[Dir]::GetKnownFolderPath(\"F1B32785-6FBA-4FCF-9D55-7B8E7F157091\")\n"
      "}";
  EXPECT_EQ(fromUtf16LeBase64(encoded), WindowsPowerShell::scriptPrefix() + calls);
  EXPECT_EQ(WindowsPowerShell::toUTF16LEBase64("A"), "QQA=");
}

TEST(WindowsPowerShellTest, TriesBothNamesInEachPathDirectoryInTurn) {
  Fixture fixture;
  fixture.write("A/pwsh.exe");
  fixture.write("B/powershell.exe");
  fixture.env["Path"] = fixture.dir.file("A") + ":" + fixture.dir.file("B");
  fixture.answers[fixture.dir.file("A/pwsh.exe")] = {"C:\\R", "C:\\L"};
  const auto folders = fixture.provider().winDirs({kRoamingAppData, kLocalAppData});
  EXPECT_EQ(folders, (Lines{"C:\\R", "C:\\L"}));
  ASSERT_EQ(fixture.runs.size(), 1u);
  EXPECT_EQ(fixture.runs[0][1], "-NoProfile");
  EXPECT_EQ(fixture.runs[0][2], "-EncodedCommand");
  EXPECT_EQ(fixture.runs[0][3], WindowsPowerShell::encodedCommand({kRoamingAppData, kLocalAppData}));
}

TEST(WindowsPowerShellTest, FallsBackToTheDefaultPlaces) {
  Fixture fixture;
  fixture.write("A/powershell.exe");  // fails to run
  fixture.write("ProgramFiles/7/pwsh.exe");
  fixture.env["Path"] = fixture.dir.file("A");
  fixture.answers[fixture.dir.file("ProgramFiles/7/pwsh.exe")] = {"C:\\R", std::nullopt};
  EXPECT_EQ(fixture.provider().winDirs({"x", "y"}), (Lines{"C:\\R", std::nullopt}));
  EXPECT_EQ(fixture.runs.size(), 2u);
}

TEST(WindowsPowerShellTest, ReportsWhenNoPowerShellExists) {
  Fixture fixture;  // no Path, no SystemRoot, nothing installed
  try {
    fixture.provider().winDirs({"x"});
    FAIL() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.toString(),
              "java.lang.RuntimeException: Couldn't find pwsh.exe or powershell.exe on path or in default system "
              "locations");
    EXPECT_EQ(platform::describe(failure.cause()), "java.io.IOException: no directories");
  }
  fixture.write("ProgramFiles/7/pwsh.exe");  // exists but cannot run: that failure is the cause
  try {
    fixture.provider().winDirs({"x"});
    FAIL() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_NE(platform::describe(failure.cause()).find("cannot run"), std::string::npos);
  }
}

TEST(WindowsPowerShellTest, DebugFollowsTheVariableExactlyAndThePropertyIgnoringCase) {
  const std::tuple<std::optional<std::string>, std::optional<std::string>, bool> cases[] = {
      {"true", std::nullopt, true}, {"TRUE", std::nullopt, false},       {std::nullopt, "TRUE", true},
      {"no", "true", true},         {std::nullopt, std::nullopt, false},
  };
  for (const auto& [variable, property, expected] : cases) {
    Fixture fixture;
    if (variable) fixture.env["DIRIZADA_DIRECTORIES_POWERSHELL_DEBUG"] = *variable;
    if (property) fixture.properties["dirizada.directories.powershell-debug"] = *property;
    EXPECT_EQ(fixture.provider().debug(), expected);
  }
}

TEST(WindowsPowerShellTest, RunsACommandAndKeepsItsFirstLines) {
  testing_support::TempDir dir;
  const auto script = dir.write("ps", "#!/bin/sh\nprintf '\\357\\273\\277C:\\\\R\\r\\nC:\\\\L\\nmore\\n'\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  EXPECT_EQ(runCommands(2, {script.string()}), (Lines{"C:\\R", "C:\\L"}));
  EXPECT_EQ(runCommands(4, {script.string()}), (Lines{"C:\\R", "C:\\L", "more", std::nullopt}));
}

// A PowerShell that goes on after its lines, or hangs before them, is ended:
// the caller holds the directories lock meanwhile.
TEST(WindowsPowerShellTest, EndsTheCommandOnceItsLinesAreReadOrItsTimeIsUp) {
  testing_support::TempDir dir;
  const auto lingering =
      dir.write("lingering", "#!/bin/sh\necho $$ > \"$0.pid\"\nprintf 'C:\\\\R\\nC:\\\\L\\n'\nexec sleep 3600\n");
  const auto silent = dir.write("silent", "#!/bin/sh\nexec sleep 3600\n");
  for (const auto& script : {lingering, silent}) {
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  // No time limit that the test could reach: the lines end the run, and the
  // command with them.
  EXPECT_EQ(runCommands(2, {lingering.string()}, std::chrono::hours(1)), (Lines{"C:\\R", "C:\\L"}));
  EXPECT_FALSE(platform::isProcessAlive(std::stoll(testing_support::readWhole(lingering.string() + ".pid"))));
  // Waiting for a command that is not ended would hang the test.
  EXPECT_EQ(runCommands(2, {silent.string()}, std::chrono::milliseconds(200)), (Lines{std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace dirizada::paths::shaded::dirs::impl
