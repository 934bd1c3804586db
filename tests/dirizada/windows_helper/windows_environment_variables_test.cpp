/*
 * Checks how the Windows front ends turn raw native answers into values, empty results or
 * failures, with no call to Windows itself. A scripted NativeApi goes in through NativeApi::set
 * before the static front ends are used, and the test keeps its own pointer to change the answer
 * between calls. The last step installs null, so later tests don't meet this fake.
 */
#include "dirizada/windows_helper/windows_environment_variables.h"

#include <gtest/gtest.h>

#include "dirizada/windows_helper/native_api.h"
#include "support/failure_text.h"

namespace dirizada::windows_helper {
namespace {

using testing_support::failureText;

class ScriptedApi : public NativeApi {
 public:
  std::optional<std::string> variableAnswer;
  std::string sizeAnswer;
  std::string lastName;

  std::string GetKnownFolderPath(const std::string& id) override { return "folder of " + id; }
  std::optional<std::string> GetUserEnvironmentVariable(const std::string& nameBytes) override {
    lastName = nameBytes;
    return variableAnswer;
  }
  std::string terminalSize() override { return sizeAnswer; }
};

TEST(WindowsAnsiTerminal, ReadsTerminalSizeAnswers) {
  EXPECT_EQ(WindowsAnsiTerminal::parseTerminalSize("120:30"), (TerminalSize{120, 30}));
  EXPECT_EQ((TerminalSize{120, 30}).toString(), "TerminalSize{width=120, height=30}");
  // The split is at the first colon, so "120:30:1" gives 120 and "30:1", and the second part fails
  // as a number.
  const std::pair<std::string, std::string> failures[] = {
      {"error:no console", "java.io.IOException: Error getting terminal size: no console"},
      {"120", "java.lang.RuntimeException: Unexpected output from native method: '120'"},
      {"120:30:1", "java.lang.NumberFormatException: For input string: \"30:1\""},
  };
  for (const auto& [answer, text] : failures) {
    EXPECT_EQ(failureText([&] { WindowsAnsiTerminal::parseTerminalSize(answer); }), text) << answer;
  }
}

TEST(WindowsEnvironmentVariables, FrontEndsReadTheInstalledApi) {
  auto api = std::make_shared<ScriptedApi>();
  NativeApi::set(api);
  // The explicit length of 10 keeps the three trailing NULs, which the front end must drop along
  // with the leading V that marks a value.
  api->variableAnswer = std::string("VC:\\bin\0\0\0", 10);
  EXPECT_EQ(WindowsEnvironmentVariables::get("PATH"), "C:\\bin");
  // The name goes out with a closing NUL, hence length 5 for "PATH".
  EXPECT_EQ(api->lastName, std::string("PATH\0", 5));
  api->variableAnswer = std::string("Eaccess denied");
  EXPECT_EQ(failureText([] { WindowsEnvironmentVariables::get("PATH"); }),
            "java.io.IOException: Error getting user environment variable PATH: access denied");
  // No answer at all means an empty result, not a failure.
  api->variableAnswer.reset();
  EXPECT_EQ(WindowsEnvironmentVariables::get("PATH"), std::nullopt);
  EXPECT_EQ(WindowsKnownFolders::knownFolderPath("{x}"), "folder of {x}");
  api->sizeAnswer = "80:24";
  EXPECT_EQ(WindowsAnsiTerminal::terminalSize(), (TerminalSize{80, 24}));
  NativeApi::set(nullptr);
}

}  // namespace
}  // namespace dirizada::windows_helper
