#include "dirizada/paths/shaded/dirs/impl/windows_power_shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/base64.h"
#include "platform/process.h"
#include "platform/properties.h"
#include "platform/text.h"
#include "support/failure_text.h"
#include "support/native_path.h"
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

// The system's path-list separator, as the provider splits Path with it.
char listSeparator() { return platform::Properties::process().getOr("path.separator", ":").front(); }

// A provider over a fake environment whose runs are recorded and scripted.
// Its system root is a folder of the test's, so what the machine has
// installed does not count.
struct Fixture {
  Fixture() { env["SystemRoot"] = dir.file("Windows"); }

  std::map<std::string, std::string> env;
  std::map<std::string, std::string> properties;
  std::vector<std::vector<std::string>> runs;
  std::map<std::string, Lines> answers;  // by executable; absent: an I/O failure
  testing_support::TempDir dir;

  void write(const std::string& name) { dir.write(name, ""); }
  /// A path below the test's folder, written with "/", as the provider joins it.
  std::string file(std::string_view relative) const { return dir.file(testing_support::nativeSeparators(relative)); }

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
    context.pathListSeparator = listSeparator();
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
  fixture.env["Path"] = fixture.dir.file("A") + listSeparator() + fixture.dir.file("B");
  fixture.answers[fixture.file("A/pwsh.exe")] = {"C:\\R", "C:\\L"};
  const auto folders = fixture.provider().winDirs({kRoamingAppData, kLocalAppData});
  EXPECT_EQ(folders, (Lines{"C:\\R", "C:\\L"}));
  ASSERT_EQ(fixture.runs.size(), 1u);
  EXPECT_EQ(fixture.runs[0][1], "-NoProfile");
  EXPECT_EQ(fixture.runs[0][2], "-EncodedCommand");
  EXPECT_EQ(fixture.runs[0][3], WindowsPowerShell::encodedCommand({kRoamingAppData, kLocalAppData}));
}

TEST(WindowsPowerShellTest, FallsBackToTheDefaultPlaces) {
  Fixture fixture;
  // Each fails to run but the last. The system root's folder is written
  // with backslashes, which on POSIX systems make one name.
  fixture.write("A/powershell.exe");
  const std::string system = "Windows\\System32\\WindowsPowerShell\\v1.0\\";
  fixture.write(system + "/powershell.exe");
  fixture.write("ProgramFiles/7/pwsh.exe");
  fixture.env["Path"] = fixture.dir.file("A");
  fixture.answers[fixture.file("ProgramFiles/7/pwsh.exe")] = {"C:\\R", std::nullopt};
  EXPECT_EQ(fixture.provider().winDirs({"x", "y"}), (Lines{"C:\\R", std::nullopt}));
  std::vector<std::string> ran;
  for (const auto& run : fixture.runs) ran.push_back(run.front());
  EXPECT_EQ(ran, (std::vector<std::string>{fixture.file("A/powershell.exe"),
                                           (fixture.dir / system / "powershell.exe").string(),
                                           fixture.file("ProgramFiles/7/pwsh.exe")}));
}

TEST(WindowsPowerShellTest, ReportsWhenNoPowerShellExists) {
  Fixture fixture;  // no Path, nothing installed
  // Without SystemRoot the system's own folder is looked in: Windows has a
  // PowerShell there (which the fixture cannot run), other systems have none.
  fixture.env.erase("SystemRoot");
  const std::string systemPowerShell = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";
  const std::string cause = std::filesystem::exists(systemPowerShell)
                                ? "java.io.IOException: cannot run " + systemPowerShell
                                : "java.io.IOException: no directories";
  try {
    fixture.provider().winDirs({"x"});
    FAIL() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.toString(),
              "java.lang.RuntimeException: Couldn't find pwsh.exe or powershell.exe on path or in default system "
              "locations");
    EXPECT_EQ(platform::describe(failure.cause()), cause);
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

// Commands that print lines and end, or go on: shell scripts on POSIX
// systems, the test child program on Windows.
#ifdef BROD_TEST_CHILD
std::vector<std::string> printingAndEnding(const testing_support::TempDir&) {
  return {testing_support::nativePath(BROD_TEST_CHILD), "args", "\357\273\277C:\\R", "C:\\L", "more"};
}
std::vector<std::string> lingering(const testing_support::TempDir& dir, const std::vector<std::string>& lines) {
  std::vector<std::string> command{testing_support::nativePath(BROD_TEST_CHILD), "linger", dir.file("pid")};
  command.insert(command.end(), lines.begin(), lines.end());
  return command;
}
#else
std::vector<std::string> script(const testing_support::TempDir& dir, const std::string& body) {
  const auto file = dir.write("script", "#!/bin/sh\n" + body);
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return {file.string()};
}
std::vector<std::string> printingAndEnding(const testing_support::TempDir& dir) {
  return script(dir, "printf '\\357\\273\\277C:\\\\R\\r\\nC:\\\\L\\nmore\\n'\n");
}
std::vector<std::string> lingering(const testing_support::TempDir& dir, const std::vector<std::string>& lines) {
  std::string body = "echo $$ > \"" + dir.file("pid") + "\"\n";
  for (const auto& line : lines) body += "printf '%s\\n' '" + line + "'\n";
  return script(dir, body + "exec sleep 3600\n");
}
#endif

TEST(WindowsPowerShellTest, RunsACommandAndKeepsItsFirstLines) {
  testing_support::TempDir dir;
  const auto command = printingAndEnding(dir);
  EXPECT_EQ(runCommands(2, command), (Lines{"C:\\R", "C:\\L"}));
  EXPECT_EQ(runCommands(4, command), (Lines{"C:\\R", "C:\\L", "more", std::nullopt}));
}

// A PowerShell that goes on after its lines, or hangs before them, is ended:
// the caller holds the directories lock meanwhile.
TEST(WindowsPowerShellTest, EndsTheCommandOnceItsLinesAreReadOrItsTimeIsUp) {
  {
    // No time limit that the test could reach: the lines end the run, and
    // the command with them.
    testing_support::TempDir dir;
    EXPECT_EQ(runCommands(2, lingering(dir, {"C:\\R", "C:\\L"}), std::chrono::hours(1)), (Lines{"C:\\R", "C:\\L"}));
    EXPECT_FALSE(platform::isProcessAlive(std::stoll(testing_support::readWhole(dir / "pid"))));
  }
  // Waiting for a command that is not ended would hang the test.
  testing_support::TempDir dir;
  EXPECT_EQ(runCommands(2, lingering(dir, {}), std::chrono::milliseconds(200)), (Lines{std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace dirizada::paths::shaded::dirs::impl
