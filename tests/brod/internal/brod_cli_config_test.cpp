/*
 * Pins how command line arguments become a BrodCliConfig and how rejected ones come back as error
 * text. Most tests go through parsed for arguments that must be accepted or errorOf for those that
 * must fail; both call BrodCliConfig::parse and inspect its result. Accepted arguments are
 * compared as whole configs, so an option that also disturbs another field is caught. The
 * remaining tests fix the printed form, the complete usage text, the number of signatures and the
 * version line, so adding or renaming an option usually means updating several of them.
 */
#include "brod/internal/brod_cli_config.h"

#include <gtest/gtest.h>

#include <functional>

#include "brod/api/build_ctx.h"
#include "support/native_path.h"
#include "vado/dirs.h"
#include "vado/rel_path.h"

namespace brod::internal {
namespace {

// The home folder is filled in separately, since without --home the parser is expected to yield
// vado::home().
BrodCliConfig defaults() {
  BrodCliConfig config;
  config.home = vado::home();
  return config;
}

// A parse failure is recorded without ending the test, and a default config is returned so that
// the caller's loop can go on to its remaining rows.
BrodCliConfig parsed(const std::vector<std::string>& args) {
  const auto result = BrodCliConfig::parse(args);
  if (const auto* failure = result.failure()) ADD_FAILURE() << ::testing::PrintToString(args) << "\n" << failure->error;
  return result.toOption().value_or(BrodCliConfig{});
}

// The mirror image of parsed: a successful parse is the failure here. The empty text returned in
// that case keeps the caller from dereferencing a null failure.
std::string errorOf(const std::vector<std::string>& args) {
  const auto result = BrodCliConfig::parse(args);
  EXPECT_EQ(result.toOption(), std::nullopt) << ::testing::PrintToString(args);
  return result.failure() ? result.failure()->error : "";
}

TEST(BrodCliConfig, NoArgumentsGiveEveryDefault) {
  const BrodCliConfig config = parsed({});
  // This comparison alone would not notice a changed default, because defaults() starts from the
  // same default-constructed config. The literal checks below pin the values themselves.
  EXPECT_EQ(config, defaults());
  EXPECT_FALSE(config.noDaemon.value);
  EXPECT_EQ(config.ticker, std::nullopt);
  EXPECT_TRUE(config.extraSystemProperties.empty());
  EXPECT_TRUE(config.imports.empty());
  EXPECT_TRUE(config.watchViaFsNotify);
  EXPECT_TRUE(config.bspWatch);
  EXPECT_TRUE(config.leftoverArgs.value.empty());
  EXPECT_EQ(config.metaLevel, std::nullopt);
  EXPECT_EQ(config.home, vado::home());
  EXPECT_EQ(config.noDaemonEnabled(), 0);
}

TEST(BrodCliConfig, OptionsSetTheirFields) {
  using Change = std::function<void(BrodCliConfig&)>;
  // Builds the change for arguments that are expected to end up untouched as task tokens. The
  // tokens are captured by value because the returned function outlives this call.
  const auto tasks = [](std::vector<std::string> tokens) {
    return Change([tokens](BrodCliConfig& c) { c.leftoverArgs.value = tokens; });
  };
  // Option parsing stops at the first token that is not a known option, and everything from there
  // on is kept in leftoverArgs, including a leading double dash. Camel case works for some options
  // only: --noDaemon and --metaLevel set their fields, while --showVersion and --watchViaFsNotify
  // become tasks. Flags take no value, so --watch=true is a task as well. Short flags may be
  // bundled, as in -dkws, and a short option's value may be attached, as in -j10.
  const std::pair<std::vector<std::string>, Change> cases[] = {
      {{"--no-daemon"}, [](BrodCliConfig& c) { c.noDaemon.value = true; }},
      {{"--noDaemon"}, [](BrodCliConfig& c) { c.noDaemon.value = true; }},
      {{"--showVersion"}, tasks({"--showVersion"})},
      {{"-v"}, [](BrodCliConfig& c) { c.showVersion.value = true; }},
      {{"--version"}, [](BrodCliConfig& c) { c.showVersion.value = true; }},
      {{"--help"}, [](BrodCliConfig& c) { c.help.value = true; }},
      {{"-ib"}, [](BrodCliConfig& c) { c.interactive.value = c.ringBell.value = true; }},
      {{"-i", "-b"}, [](BrodCliConfig& c) { c.interactive.value = c.ringBell.value = true; }},
      {{"-dkws"},
       [](BrodCliConfig& c) { c.debugLog.value = c.keepGoing.value = c.watch.value = c.silent.value = true; }},
      {{"-Dfoo=bar", "-D", "baz=qux"},
       [](BrodCliConfig& c) {
         // Both the attached and the detached form of -D add to the same map.
         c.extraSystemProperties = {{"foo", "bar"}, {"baz", "qux"}};
       }},
      {{"-Da=1", "--define", "a=2"},
       [](BrodCliConfig& c) {
         // A repeated key keeps the later value: a=1 followed by a=2 leaves a single entry with 2.
         c.extraSystemProperties = {{"a", "2"}};
       }},
      {{"-j10"}, [](BrodCliConfig& c) { c.threadCountRaw = "10"; }},
      {{"-j", "10"}, [](BrodCliConfig& c) { c.threadCountRaw = "10"; }},
      {{"--jobs", "10"}, [](BrodCliConfig& c) { c.threadCountRaw = "10"; }},
      {{"--jobs=10"}, [](BrodCliConfig& c) { c.threadCountRaw = "10"; }},
      {{"--jobs", "1", "-j", "0.5C"}, [](BrodCliConfig& c) { c.threadCountRaw = "0.5C"; }},
      {{"--meta-level", "1"}, [](BrodCliConfig& c) { c.metaLevel = 1; }},
      {{"--metaLevel=-3"}, [](BrodCliConfig& c) { c.metaLevel = -3; }},
      {{"--notify-watch", "false"}, [](BrodCliConfig& c) { c.watchViaFsNotify = false; }},
      {{"--notify-watch=false"}, [](BrodCliConfig& c) { c.watchViaFsNotify = false; }},
      {{"--watchViaFsNotify", "false"}, tasks({"--watchViaFsNotify", "false"})},
      {{"--bsp-watch", "FALSE"}, [](BrodCliConfig& c) { c.bspWatch = false; }},
      {{"--ticker", "TRUE"}, [](BrodCliConfig& c) { c.ticker = true; }},
      {{"--color", "false"}, [](BrodCliConfig& c) { c.color = false; }},
      {{"--enable-ticker", "true", "--disable-ticker"},
       [](BrodCliConfig& c) { c.enableTicker = true, c.disableTicker.value = true; }},
      {{"--watch=true"}, tasks({"--watch=true"})},
      {{"--import", "a", "--import", "b"},
       [](BrodCliConfig& c) {
         // Repeated imports accumulate in order, whereas a repeated --jobs or --home keeps just
         // the last value.
         c.imports = {"a", "b"};
       }},
      {{"task", "--watch"}, tasks({"task", "--watch"})},
      {{"--frobnicate", "x"}, tasks({"--frobnicate", "x"})},
      {{"--task", "x"}, tasks({"--task", "x"})},
      {{"--debug", "task", "--debug"},
       [](BrodCliConfig& c) {
         // The first --debug precedes the task and sets the flag; the second follows it and stays
         // a plain token for the task.
         c.debugLog.value = true, c.leftoverArgs.value = {"task", "--debug"};
       }},
      {{"--", "-v"}, tasks({"--", "-v"})},
      {{"-h", "/opt/x"}, [](BrodCliConfig& c) { c.home = vado::Path::apply("/opt/x"); }},
      {{"--home", "a", "--home", "/b"}, [](BrodCliConfig& c) { c.home = vado::Path::apply("/b"); }},
      {{"--home", "x/y"},
       [](BrodCliConfig& c) { c.home = api::BuildCtx::workspaceRoot() / vado::RelPath::apply("x/y"); }},
      {{"--disable-callgraph", "--disableCallgraph"},
       [](BrodCliConfig& c) { c.disableCallgraph.value = true, c.leftoverArgs.value = {"--disableCallgraph"}; }},
      {{"--no-wait-for-build-lock", "--noBuildLock", "--no-filesystem-checker", "--tab-complete"},
       [](BrodCliConfig& c) {
         c.noWaitForBuildLock.value = c.noBuildLock.value = c.noFilesystemChecker.value = c.tabComplete.value = true;
       }},
      {{"--allow-positional", "--offline", "--help-advanced", "--bsp-install", "--disable-prompt"},
       [](BrodCliConfig& c) {
         c.allowPositional.value = c.offline.value = c.helpAdvanced.value = c.bspInstall.value = c.disablePrompt.value =
             true;
       }},
  };
  for (const auto& [args, change] : cases) {
    // Each row starts from a fresh config, so no change carries over into the next one.
    BrodCliConfig expected = defaults();
    change(expected);
    EXPECT_EQ(parsed(args), expected) << ::testing::PrintToString(args);
  }
}

TEST(BrodCliConfig, TextFormListsTheFieldsInOrder) {
  const BrodCliConfig config =
      parsed({"--no-daemon", "-Dk=v", "-j", "3", "--meta-level", "2", "--import", "a", "--home", "/h", "t1", "t2"});
  // The comma is part of the text, so a run of these spells consecutive flags that are off. The
  // final field is written out by hand because no comma follows it.
  const std::string unset = "Flag(false),";
  // The text is positional, with 35 fields in declaration order. Counting along it, the leftover
  // tokens are field 15, the unset color is 16 and Some(2) from --meta-level is 17. Moving a field
  // therefore breaks this test even when parsing still works.
  EXPECT_EQ(config.toString(), "BrodCliConfig(Flag(true)," + unset + unset + "None," + unset + unset +
                                   "Map(k -> v),Some(3),List(a)," + unset + unset + unset + unset +
                                   "true,Leftover(List(t1, t2)),None,Some(2)," + unset + unset + unset + "true," +
                                   unset + unset + unset + unset + unset + testing_support::nativePath("/h") + "," +
                                   unset + unset + unset + unset + unset + "None," + unset + "Flag(false))");
}

TEST(BrodCliConfig, NoDaemonEnabledCountsTheSixNoDaemonFlags) {
  // The six are interactive, jshell, repl, no-daemon, no-server and bsp, and the result is a
  // count, so all six together give 6. Two spellings of one flag, such as -i and --interactive,
  // stand for the same field. --bsp-install does not count despite its prefix, and --bsp after a
  // task gives 0 because it is then a token of that task.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"--bsp"}, 1},
      {{"--interactive"}, 1},
      {{"-i"}, 1},
      {{"--jshell"}, 1},
      {{"--repl"}, 1},
      {{"--no-daemon"}, 1},
      {{"--no-server"}, 1},
      {{"--noServer"}, 1},
      {{"--watch"}, 0},
      {{"--help", "--version", "-w", "--bsp-install"}, 0},
      {{"-i", "--jshell", "--repl", "--no-daemon", "--no-server", "--bsp"}, 6},
      {{"task", "--bsp"}, 0},
  };
  for (const auto& [args, count] : cases) {
    EXPECT_EQ(parsed(args).noDaemonEnabled(), count) << ::testing::PrintToString(args);
  }
}

TEST(BrodCliConfig, RejectedValuesComeBackAsErrorTexts) {
  // There are two shapes of message: an option at the end of the arguments lacks its value, or a
  // value is present but cannot be converted. Booleans accept true and false in any case, as the
  // FALSE and TRUE rows of the earlier table show, but not 1, no or an empty text. Converter
  // failures carry Java exception names as part of the text, while a malformed define has a plain
  // reason instead.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--jobs"}, "Incomplete argument -j --jobs <str> is missing a corresponding value\n"},
      {{"-v", "-j"}, "Incomplete argument -j --jobs <str> is missing a corresponding value\n"},
      {{"--home"}, "Incomplete argument -h --home <path> is missing a corresponding value\n"},
      {{"--meta-level", "one"},
       "Invalid argument --meta-level <int> failed to parse \"one\" due to java.lang.NumberFormatException: "
       "For input string: \"one\"\n"},
      {{"--ticker", "maybe"},
       "Invalid argument --ticker <bool> failed to parse \"maybe\" due to java.lang.IllegalArgumentException: "
       "For input string: \"maybe\"\n"},
      {{"--color", "1"},
       "Invalid argument --color <bool> failed to parse \"1\" due to java.lang.IllegalArgumentException: "
       "For input string: \"1\"\n"},
      {{"--enable-ticker", "x"},
       "Invalid argument --enable-ticker <bool> failed to parse \"x\" due to "
       "java.lang.IllegalArgumentException: For input string: \"x\"\n"},
      {{"--notify-watch", "no"},
       "Invalid argument --notify-watch <bool> failed to parse \"no\" due to "
       "java.lang.IllegalArgumentException: For input string: \"no\"\n"},
      {{"--bsp-watch", ""},
       "Invalid argument --bsp-watch <bool> failed to parse \"\" due to java.lang.IllegalArgumentException: "
       "For input string: \"\"\n"},
      {{"--define", "novalue"},
       "Invalid argument -D --define <k=v> failed to parse \"novalue\" due to parameter must be in k=v format\n"},
  };
  for (const auto& [args, firstLines] : cases) {
    const std::string error = errorOf(args);
    // Only the beginning is compared, since the usage text that follows is the same for every row
    // and is checked in full by a later test.
    EXPECT_TRUE(error.starts_with(firstLines)) << ::testing::PrintToString(args) << "\n" << error;
    EXPECT_TRUE(error.find("Expected Signature: Brod Build Tool, version ") != std::string::npos);
  }
  std::string tooHigh;
  // The loop runs once more than the workspace root has segments, so a root three levels deep gets
  // four steps up. A relative --home is resolved against that root, and the extra step is what
  // takes it above the top of the file system.
  for (int i = 0; i <= api::BuildCtx::workspaceRoot().segmentCount(); ++i) tooHigh += "../";
  EXPECT_TRUE(errorOf({"--home", tooHigh})
                  .starts_with("Invalid argument -h --home <path> failed to parse \"" + tooHigh +
                               "\" due to vado.PathError.AbsolutePathOutsideRoot: The path created has enough ..s "
                               "that it would start outside the root directory\n"));
}

TEST(BrodCliConfig, FieldOrderDecidesTheOrderOfArgumentErrors) {
  // --color is field 16, --meta-level field 17.
  const std::string error = errorOf({"--meta-level", "x", "--color", "y"});
  EXPECT_LT(error.find("--color <bool>"), error.find("--meta-level <int>")) << error;
}

TEST(BrodCliConfig, ErrorTextEndsWithTheSortedSignatureOfTheVisibleOptions) {
  // Options are sorted by their short name, or by the long one where there is no short name, which
  // puts -D first because capitals sort before small letters and -j --jobs before --jshell. The
  // task tokens come last, outside the sorting. Descriptions start at column 27, counted from
  // zero: two blanks, the 23 characters of --no-filesystem-checker, the longest name, and two more
  // blanks. A longer option name would shift every row, and wrapped lines continue at the same
  // column.
  EXPECT_EQ(errorOf({"--jobs"}),
            "Incomplete argument -j --jobs <str> is missing a corresponding value\n"
            "Expected Signature: " +
                BrodCliConfig::nameLine() +
                "\n"
                "Usage: brod [options] task [task-options] [+ task ...]\n"
                "  -D --define <k=v>        Define (or overwrite) a system property.\n"
                "  --allow-positional       Allows command args to be passed positionally without `--arg` by default\n"
                "  -b --bell                Ring the bell once if the run completes successfully, twice if it fails.\n"
                "  --color <bool>           Toggle colored output; by default enabled only if the console is\n"
                "                           interactive or FORCE_COLOR environment variable is set, and NO_COLOR\n"
                "                           environment variable is not set\n"
                "  -d --debug               Show debug output on STDOUT\n"
                "  --help                   Print this help message and exit.\n"
                "  --help-advanced          Print a internal or advanced command flags not intended for common usage\n"
                "  -i --interactive         Run Brod in interactive mode, suitable for opening REPLs and taking user\n"
                "                           input. Identical to --no-daemon. Must be the first argument.\n"
                "  --import <str>           Additional ivy dependencies to load into brod, e.g. plugins.\n"
                "  -j --jobs <str>          The number of parallel threads. It can be an integer e.g. `5` meaning 5\n"
                "                           threads, an expression e.g. `0.5C` meaning half as many threads as\n"
                "                           available cores, or `C-2` meaning 2 threads less than the number of\n"
                "                           cores. `1` disables parallelism and `0` (the default) uses 1 thread per\n"
                "                           core.\n"
                "  --jshell                 Open a JShell REPL with the classpath of the meta-level 1 build module\n"
                "                           (brod-build/). This is useful for interactively testing and debugging\n"
                "                           your build logic. Implies options `--meta-level 1` and `--no-server`.\n"
                "  -k --keep-going          Continue build, even after build failures.\n"
                "  --meta-level <int>       Select a meta-level to run the given tasks. Level 0 is the main project\n"
                "                           in `build.brod`, level 1 the first meta-build in `brod-build/build.brod`,\n"
                "                           etc.\n"
                "  --no-daemon              Run without a long-lived background daemon. Must be the first argument.\n"
                "  --no-filesystem-checker  Globally disables the checks that prevent you from reading and writing to\n"
                "                           disallowed files or folders during evaluation. Useful as an escape hatch\n"
                "                           in case you desperately need to do something unusual and you are willing\n"
                "                           to take the risk\n"
                "  --notify-watch <bool>    Use filesystem based file watching instead of polling based one (defaults\n"
                "                           to true).\n"
                "  --offline                Try to work offline. This tells modules that support it to work offline\n"
                "                           and avoid any access to the internet. This is on a best effort basis.\n"
                "                           There are currently no guarantees that modules don't attempt to fetch\n"
                "                           remote sources.\n"
                "  --repl                   Open a Ruvov REPL with the classpath of the meta-level 1 build module\n"
                "                           (brod-build/). Implies options `--meta-level 1` and `--no-server`.\n"
                "  --tab-complete           Runs Brod in tab-completion mode\n"
                "  --ticker <bool>          Enable or disable the ticker log, which provides information on running\n"
                "                           tasks and where each log line came from\n"
                "  -v --version             Show brod version information and exit.\n"
                "  -w --watch               Watch and re-run the given tasks when when their inputs change.\n"
                "  task <str>...            The name or a query of the tasks(s) you want to build.\n"
                "\n");
}

TEST(BrodCliConfig, TargetHas35SignaturesOfWhich12AreHidden) {
  // Hidden options still parse but are left out of the usage text, so 35 signatures minus 12
  // hidden ones leave the 23 entries listed in the test above, the task tokens among them. A new
  // hidden option changes the first number only; a visible one changes both numbers and the usage
  // text.
  const flagwise::MainData& main = BrodCliConfig::parser().main;
  EXPECT_EQ(main.argSigs0.size(), 35u);
  EXPECT_EQ(main.renderedArgSigs().size(), 23u);
  EXPECT_EQ(main.name(flagwise::Util::kebabCaseNameMapper), "apply");
  EXPECT_EQ(main.doc, std::nullopt);
}

TEST(BrodCliConfig, NameLineCarriesTheBuildVersion) {
  // The one place where the version is spelt out; the usage test calls nameLine() itself and so
  // follows along. This literal has to change together with the build's version.
  EXPECT_EQ(BrodCliConfig::nameLine(), "Brod Build Tool, version 1.1.0-RC3-19-3730cf");
}

}  // namespace
}  // namespace brod::internal
