/*
 * Checks how three environment variables choose the regular and the BSP output folder, how folder
 * modes map to folders and names, and how process id and port texts are parsed. The folder rules
 * run from a table: settingsFor turns each row's map into the lookup function that
 * OutFolderSettings::fromEnvironment expects. The shared OutFiles instance is tested against a
 * real environment variable instead, so there the order of reading and setting matters.
 */
#include "brod/constants/out_files.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/failure.h"
#include "support/environment_variables.h"

namespace brod::constants {
namespace {

// A variable missing from env reaches the code as unset, which is not the same as one mapped to an
// empty text. In each row merge is true exactly where out and bspOut are equal.
struct EnvCase {
  const char* description;
  std::map<std::string, std::string, std::less<>> env;
  std::string out;
  std::string bspOut;
  bool merge;
};

OutFolderSettings settingsFor(const EnvCase& c) {
  return OutFolderSettings::fromEnvironment([&](std::string_view name) -> std::optional<std::string> {
    // The map's transparent comparator lets find take the string_view directly, without building a
    // std::string key.
    auto found = c.env.find(name);
    if (found == c.env.end()) return std::nullopt;
    return found->second;
  });
}

TEST(OutFiles, DirectoriesFollowTheEnvironment) {
  // Only the exact text 1 in BROD_NO_SEPARATE_BSP_OUTPUT_DIR forces BSP into the regular folder.
  // Otherwise a set BROD_BSP_OUTPUT_DIR wins, then a set BROD_OUTPUT_DIR serves both modes, and
  // the default BSP folder is left for when neither is set. So 0 with BROD_OUTPUT_DIR=o still
  // merges, because of the custom regular folder and not the flag.
  const EnvCase cases[] = {
      {"nothing set", {}, "out", ".bsp/brod-bsp-out", false},
      {"custom regular only", {{"BROD_OUTPUT_DIR", "/tmp/o"}}, "/tmp/o", "/tmp/o", true},
      {"both custom", {{"BROD_OUTPUT_DIR", "/tmp/o"}, {"BROD_BSP_OUTPUT_DIR", "/tmp/b"}}, "/tmp/o", "/tmp/b", false},
      {"custom bsp only", {{"BROD_BSP_OUTPUT_DIR", "/tmp/b"}}, "out", "/tmp/b", false},
      {"no-separate 1 beats bsp",
       {{"BROD_NO_SEPARATE_BSP_OUTPUT_DIR", "1"}, {"BROD_BSP_OUTPUT_DIR", "/tmp/b"}},
       "out",
       "out",
       true},
      {"no-separate 1 alone", {{"BROD_NO_SEPARATE_BSP_OUTPUT_DIR", "1"}}, "out", "out", true},
      {"no-separate true is not 1", {{"BROD_NO_SEPARATE_BSP_OUTPUT_DIR", "true"}}, "out", ".bsp/brod-bsp-out", false},
      {"no-separate empty is not 1", {{"BROD_NO_SEPARATE_BSP_OUTPUT_DIR", ""}}, "out", ".bsp/brod-bsp-out", false},
      {"no-separate 0 with custom regular",
       {{"BROD_NO_SEPARATE_BSP_OUTPUT_DIR", "0"}, {"BROD_OUTPUT_DIR", "o"}},
       "o",
       "o",
       true},
      {"empty regular counts as set", {{"BROD_OUTPUT_DIR", ""}}, "", "", true},
      {"empty bsp counts as set", {{"BROD_OUTPUT_DIR", "o"}, {"BROD_BSP_OUTPUT_DIR", ""}}, "o", "", false},
      {"all three",
       {{"BROD_OUTPUT_DIR", "o"}, {"BROD_BSP_OUTPUT_DIR", "b"}, {"BROD_NO_SEPARATE_BSP_OUTPUT_DIR", "1"}},
       "o",
       "o",
       true},
      {"values kept as they stand", {{"BROD_OUTPUT_DIR", " ~/o "}}, " ~/o ", " ~/o ", true},
  };
  for (const EnvCase& c : cases) {
    const OutFolderSettings settings = settingsFor(c);
    EXPECT_EQ(settings.out, c.out) << c.description;
    EXPECT_EQ(settings.bspOut, c.bspOut) << c.description;
    EXPECT_EQ(settings.mergeBspOut, c.merge) << c.description;
    EXPECT_EQ(settings.outFor(OutFolderMode::REGULAR), c.out) << c.description;
    EXPECT_EQ(settings.outFor(OutFolderMode::BSP), c.bspOut) << c.description;
  }
}

TEST(OutFiles, SharedInstanceIsFixedAtFirstUse) {
  // This read has to come before the variable is changed, as it makes sure the shared settings
  // already exist. The text is copied so that the later comparison has an independent value.
  const std::string first = OutFiles::out();
  testing_support::setVariable("BROD_OUTPUT_DIR", "changed-after-first-use");
  EXPECT_EQ(OutFiles::out(), first);
  EXPECT_EQ(&OutFiles::shared(), &OutFiles::shared());
  testing_support::unsetVariable("BROD_OUTPUT_DIR");
}

TEST(OutFiles, UnknownModeIsAnInvalidArgument) {
  const OutFolderSettings settings = OutFolderSettings::fromEnvironment([](std::string_view) { return std::nullopt; });
  try {
    // Reaching the next line means nothing was thrown, which is a failure too.
    settings.outFor(static_cast<OutFolderMode>(7));
    FAIL() << "expected a failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.typeName(), platform::kIllegalArgumentException);
    EXPECT_EQ(failure.message(), "Unknown out folder mode: 7");
  }
}

TEST(OutFolderMode, NamesAndOrder) {
  EXPECT_EQ(allOutFolderModes()[0], OutFolderMode::REGULAR);
  EXPECT_EQ(allOutFolderModes()[1], OutFolderMode::BSP);
  EXPECT_EQ(outFolderModeName(OutFolderMode::BSP), "BSP");
  EXPECT_EQ(lowerCaseOutFolderModeName(OutFolderMode::REGULAR), "regular");
  EXPECT_EQ(lowerCaseOutFolderModeName(OutFolderMode::BSP), "bsp");
}

TEST(DaemonFiles, ProcessIdAndPortTextFormats) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> pid;
    std::optional<std::int32_t> port;
  };
  // The whole text must be an optional sign and ASCII digits; blanks or a line feed spoil it.
  // Process ids have 64 bits and ports 32, so 2147483648, one above the 32-bit maximum, gives an
  // id but no port. The smallest port is spelt -2147483647 - 1 because 2147483648 does not fit a
  // 32-bit int literal.
  const Case cases[] = {
      {"4242", 4242, 4242},
      {"+4242", 4242, 4242},
      {"-1", -1, -1},
      {"4242\n", std::nullopt, std::nullopt},
      {" 4242", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt},
      {"--1", std::nullopt, std::nullopt},
      {"12a", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"2147483648", 2147483648LL, std::nullopt},
      {"-2147483648", -2147483648LL, -2147483647 - 1},
      {"9223372036854775807", 9223372036854775807LL, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt},
      {"\xD9\xA1", std::nullopt, std::nullopt},  // ARABIC-INDIC DIGIT ONE
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseProcessId(c.text), c.pid) << c.text;
    EXPECT_EQ(parseSocketPort(c.text), c.port) << c.text;
  }
}

}  // namespace
}  // namespace brod::constants
