#include "dirizada/jvm/jvm_channel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "dirizada/core/module.h"

namespace dirizada::jvm {
namespace {

std::string shown(const PlatformName& name) { return name.isLeft() ? "error: " + name.left() : name.right(); }

TEST(JvmChannelTest, OsNamesComeFromSubstringsInOrder) {
  const struct {
    std::optional<std::string> property;
    std::optional<bool> musl;
    std::string expected;
  } cases[] = {
      {"Linux", false, "linux"},
      {"Linux", std::nullopt, "linux"},
      {"Linux", true, "linux-musl"},
      {"Mac OS X", true, "darwin"},
      {"Windows 11", true, "windows"},
      {"windows on linux", true, "windows"},
      {"FreeBSD", false, "error: Unrecognized OS: freebsd"},
      {std::nullopt, false, "error: Unrecognized OS: "},
  };
  for (const auto& c : cases) {
    bool asked = false;
    PlatformName name = JvmChannel::osFrom(c.property, [&] {
      asked = true;
      return c.musl;
    });
    EXPECT_EQ(shown(name), c.expected) << c.property.value_or("unset");
    EXPECT_EQ(asked, c.expected.starts_with("linux")) << "musl probed for " << c.property.value_or("unset");
  }
}

TEST(JvmChannelTest, ArchitectureNamesAreWholeValues) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {"amd64", "amd64"},
      {"x86_64", "amd64"},
      {"X86_64", "amd64"},
      {"aarch64", "arm64"},
      {"arm", "arm"},
      {"arm64", "error: Unrecognized CPU architecture: arm64"},
      {"i686", "error: Unrecognized CPU architecture: i686"},
      {"ARMv7l", "error: Unrecognized CPU architecture: armv7l"},
      {std::nullopt, "error: Unrecognized CPU architecture: "},
  };
  for (const auto& [property, expected] : cases) {
    EXPECT_EQ(shown(JvmChannel::architectureFrom(property)), expected) << property.value_or("unset");
  }
}

/// A machine described by what its commands answer and what its directories hold.
struct Machine {
  std::map<std::string, platform::CapturedRun> commands;  // by program name; missing ones cannot start
  std::map<std::string, std::vector<std::string>> directories;

  /// Notes the programs run in `ran`.
  JvmChannel::MuslProbe probe(std::vector<std::string>& ran) const {
    return {[this, &ran](const std::vector<std::string>& command) -> std::optional<platform::CapturedRun> {
              ran.push_back(command[0]);
              auto found = commands.find(command[0]);
              if (found == commands.end()) return std::nullopt;
              return found->second;
            },
            [this](const std::string& path) -> std::optional<std::vector<std::string>> {
              auto found = directories.find(path);
              if (found == directories.end()) return std::nullopt;
              return found->second;
            }};
  }
};

TEST(JvmChannelTest, MuslProbeTakesTheFirstDecidingStep) {
  const struct {
    std::string name;
    Machine machine;
    std::optional<bool> expected;
    std::vector<std::string> ran;
  } cases[] = {
      {"getconf answers", {{{"getconf", {0, "glibc 2.36"}}, {"ldd", {0, "musl"}}}, {}}, false, {"getconf"}},
      {"ldd says musl with status 1",
       {{{"getconf", {1, ""}}, {"ldd", {1, "musl libc"}}}, {}},
       true,
       {"getconf", "ldd"}},
      {"ldd says musl with status 2", {{{"ldd", {2, "musl libc"}}}, {}}, std::nullopt, {"getconf", "ldd"}},
      {"a musl loader in /lib", {{}, {{"/lib", {"ld-musl-x86_64.so.1"}}}}, true, {"getconf", "ldd"}},
      {"a gnu directory wins in /lib",
       {{}, {{"/lib", {"ld-musl-x86_64.so.1", "x86_64-linux-gnu"}}}},
       false,
       {"getconf", "ldd"}},
      {"libc.musl in /lib", {{}, {{"/lib", {"libc.musl-x86_64.so.1"}}}}, true, {"getconf", "ldd"}},
      {"glibc tools in /usr/sbin",
       {{}, {{"/lib", {"modules"}}, {"/usr/sbin", {"glibc_post_upgrade"}}}},
       false,
       {"getconf", "ldd"}},
      {"nothing decides", {{}, {{"/lib", {"modules"}}, {"/usr/sbin", {"init"}}}}, std::nullopt, {"getconf", "ldd"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> ran;
    EXPECT_EQ(JvmChannel::muslFrom(c.machine.probe(ran)), c.expected) << c.name;
    EXPECT_EQ(ran, c.ran) << c.name;
  }
}

TEST(JvmChannelTest, TryRunMergesErrorsAndKeepsAnyStatus) {
  std::optional<platform::CapturedRun> run = JvmChannel::tryRun({"sh", "-c", "echo out; echo err >&2; exit 3"});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->exitStatus, 3);
  EXPECT_EQ(run->output, "out\nerr\n");
  EXPECT_EQ(JvmChannel::tryRun({"no-such-program-anywhere"}), std::nullopt);
}

TEST(JvmChannelTest, ThisMachineIsGlibcLinuxOnAmd64) {
  EXPECT_EQ(JvmChannel::defaultOs(), "linux");
  EXPECT_EQ(JvmChannel::defaultArchitecture(), "amd64");
  EXPECT_EQ(JvmChannel::isMusl(), false);
  EXPECT_EQ(&JvmChannel::currentOs(), &JvmChannel::currentOs());
  EXPECT_EQ(JvmChannel::centralModule()->repr(), std::string(kJvmIndexOrganization) + ":index-linux-amd64");
}

TEST(JvmChannelTest, ModuleChannelsAreRecords) {
  auto module = JvmChannel::centralModule("linux-musl", "arm64");
  EXPECT_EQ(module->name().value(), "index-linux-musl-arm64");
  JvmChannel::FromModule channel = JvmChannel::module(module, "0.0.4+");
  EXPECT_EQ(channel, JvmChannel::module(JvmChannel::centralModule("linux-musl", "arm64"), "0.0.4+"));
  EXPECT_EQ(channel.hashCode(), JvmChannel::module(module, "0.0.4+").hashCode());
  EXPECT_FALSE(channel == JvmChannel::module(module, "0.0.5"));
  EXPECT_EQ(channel.toString().rfind("FromModule(" + module->repr() + ", ", 0), 0u) << channel.toString();
}

}  // namespace
}  // namespace dirizada::jvm
