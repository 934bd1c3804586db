#include "brod/internal/brod_cli_config.h"

#include <any>
#include <tuple>

#include "brod/api/path_tokens_reader.h"
#include "brod/util/build_info.h"
#include "flagwise/record_schema.h"
#include "platform/record_text.h"

namespace brod::internal {
namespace {

flagwise::MainData target() {
  flagwise::RecordSchema<BrodCliConfig> schema;
  schema
      .field("noDaemon", &BrodCliConfig::noDaemon,
             {.doc = "Run without a long-lived background daemon. Must be the first argument."})
      .field("showVersion", &BrodCliConfig::showVersion,
             {.name = "version", .shortName = u'v', .doc = "Show brod version information and exit."})
      .field("ringBell", &BrodCliConfig::ringBell,
             {.name = "bell",
              .shortName = u'b',
              .doc = "Ring the bell once if the run completes successfully, twice if it fails."})
      .field("ticker", &BrodCliConfig::ticker,
             {.doc = "Enable or disable the ticker log, which provides information on running\n"
                     "           tasks and where each log line came from"})
      .field("debugLog", &BrodCliConfig::debugLog,
             {.name = "debug", .shortName = u'd', .doc = "Show debug output on STDOUT"})
      .field("keepGoing", &BrodCliConfig::keepGoing,
             {.shortName = u'k', .doc = "Continue build, even after build failures."})
      .field("extraSystemProperties", &BrodCliConfig::extraSystemProperties,
             {.name = "define", .shortName = u'D', .doc = "Define (or overwrite) a system property."})
      .field("threadCountRaw", &BrodCliConfig::threadCountRaw,
             {.name = "jobs",
              .shortName = u'j',
              .doc = "The number of parallel threads. It can be an integer e.g. `5`\n"
                     "           meaning 5 threads, an expression e.g. `0.5C` meaning\n"
                     "           half as many threads as available cores, or `C-2`\n"
                     "           meaning 2 threads less than the number of cores. `1` disables\n"
                     "           parallelism and `0` (the default) uses 1 thread per core."})
      .field("imports", &BrodCliConfig::imports,
             {.name = "import", .doc = "Additional ivy dependencies to load into brod, e.g. plugins."})
      .field("interactive", &BrodCliConfig::interactive,
             {.shortName = u'i',
              .doc = "Run Brod in interactive mode, suitable for opening REPLs and taking user input.\n"
                     "          Identical to --no-daemon. Must be the first argument."})
      .field("help", &BrodCliConfig::help, {.doc = "Print this help message and exit."})
      .field("helpAdvanced", &BrodCliConfig::helpAdvanced,
             {.doc = "Print a internal or advanced command flags not intended for common usage"})
      .field("watch", &BrodCliConfig::watch,
             {.shortName = u'w', .doc = "Watch and re-run the given tasks when when their inputs change."})
      .field("watchViaFsNotify", &BrodCliConfig::watchViaFsNotify,
             {.name = "notify-watch",
              .doc = "Use filesystem based file watching instead of polling based one (defaults to true)."})
      .field("leftoverArgs", &BrodCliConfig::leftoverArgs,
             {.name = "task", .doc = "The name or a query of the tasks(s) you want to build."})
      .field(
          "color", &BrodCliConfig::color,
          {.doc = "Toggle colored output; by default enabled only if the console is interactive\n"
                  "         or FORCE_COLOR environment variable is set, and NO_COLOR environment variable is not set"})
      .field("metaLevel", &BrodCliConfig::metaLevel,
             {.doc = "Select a meta-level to run the given tasks. Level 0 is the main project in `build.brod`,\n"
                     "           level 1 the first meta-build in `brod-build/build.brod`, etc."})
      .field("allowPositional", &BrodCliConfig::allowPositional,
             {.doc = "Allows command args to be passed positionally without `--arg` by default"})
      .field("bsp", &BrodCliConfig::bsp,
             {.doc = "Enable BSP server mode. Typically used by a BSP client when starting the Brod BSP server.",
              .hidden = true})
      .field("bspInstall", &BrodCliConfig::bspInstall,
             {.doc = "Create brod-bsp.json with Brod details under .bsp/", .hidden = true})
      .field(
          "bspWatch", &BrodCliConfig::bspWatch,
          {.doc =
               "Automatically reload the build when its sources change when running the BSP server (defaults to true).",
           .hidden = true})
      .field("noBuildLock", &BrodCliConfig::noBuildLock,
             {.doc = "Evaluate tasks / commands without acquiring an exclusive lock on the Brod output directory",
              .hidden = true})
      .field("noWaitForBuildLock", &BrodCliConfig::noWaitForBuildLock,
             {.doc = "Do not wait for an exclusive lock on the Brod output directory to evaluate tasks / commands.",
              .hidden = true})
      .field(
          "offline", &BrodCliConfig::offline,
          {.doc = "\n"
                  "        Try to work offline.\n"
                  "        This tells modules that support it to work offline and avoid any access to the internet.\n"
                  "        This is on a best effort basis.\n"
                  "        There are currently no guarantees that modules don't attempt to fetch remote sources.\n"
                  "      "})
      .field("noFilesystemChecker", &BrodCliConfig::noFilesystemChecker,
             {.doc = "\n"
                     "        Globally disables the checks that prevent you from reading and writing to disallowed\n"
                     "        files or folders during evaluation. Useful as an escape hatch in case you desperately\n"
                     "        need to do something unusual and you are willing to take the risk\n"
                     "      "})
      .field("tabComplete", &BrodCliConfig::tabComplete, {.doc = "Runs Brod in tab-completion mode"})
      .field(
          "home", &BrodCliConfig::home,
          {.shortName = u'h', .doc = "Unsupported, but kept for compatibility", .hidden = true},
          [](const std::any&) { return vado::home(); }, api::PathTokensReader::instance())
      .field("repl", &BrodCliConfig::repl,
             {.doc = "Open a Ruvov REPL with the classpath of the meta-level 1 build module (brod-build/).\n"
                     "        Implies options `--meta-level 1` and `--no-server`."})
      .field("noServer", &BrodCliConfig::noServer, {.doc = "Deprecated, use `--no-deamon` instead", .hidden = true})
      .field("silent", &BrodCliConfig::silent,
             {.shortName = u's', .doc = "Unsupported, but kept for compatibility", .hidden = true})
      .field("disableCallgraph", &BrodCliConfig::disableCallgraph,
             {.name = "disable-callgraph", .doc = "Unsupported, but kept for compatibility", .hidden = true})
      .field("disablePrompt", &BrodCliConfig::disablePrompt,
             {.doc = "Unsupported, but kept for compatibility", .hidden = true})
      .field("enableTicker", &BrodCliConfig::enableTicker,
             {.doc = "Unsupported, but kept for compatibility", .hidden = true})
      .field("disableTicker", &BrodCliConfig::disableTicker,
             {.doc = "Deprecated, use `--ticker false` instead", .hidden = true})
      .field("jshell", &BrodCliConfig::jshell,
             {.doc = "Open a JShell REPL with the classpath of the meta-level 1 build module (brod-build/).\n"
                     "               This is useful for interactively testing and debugging your build logic.\n"
                     "               Implies options `--meta-level 1` and `--no-server`."});
  return schema.mainData("apply");
}

flagwise::ParseSettings settings() {
  return flagwise::ParseSettings{
      .allowPositional = false,
      .allowRepeats = true,
      .render = {.wrapWidth = 100,
                 .showSignature = true,
                 .docsBelow = false,
                 .nameOverride = BrodCliConfig::nameLine(),
                 .docOverride = BrodCliConfig::kUsage,
                 .sortArgs = true,
                 .nameMapper = flagwise::Util::kebabCaseNameMapper},
  };
}

}  // namespace

const std::string& BrodCliConfig::nameLine() {
  static const std::string line = "Brod Build Tool, version " + std::string(util::BuildInfo::brodVersion.value_or(""));
  return line;
}

const flagwise::ParserForClass& BrodCliConfig::parser() {
  // The defaults and the construction function need nothing from a companion object.
  static const flagwise::ParserForClass value(target(), [] { return std::any(); });
  return value;
}

api::daemon::Result<BrodCliConfig> BrodCliConfig::parse(const std::vector<std::string>& args) {
  static const flagwise::ParseSettings parseSettings = settings();
  return api::daemon::Result<BrodCliConfig>::fromEither(
      parser().constructEither(args, parseSettings).map<BrodCliConfig>([](std::any record) {
        return std::any_cast<BrodCliConfig>(std::move(record));
      }));
}

int BrodCliConfig::noDaemonEnabled() const {
  int count = 0;
  for (const flagwise::Flag& flag : {interactive, jshell, repl, noDaemon, noServer, bsp}) count += flag.value ? 1 : 0;
  return count;
}

std::string BrodCliConfig::toString() const {
  return "BrodCliConfig" + platform::textOf(std::tie(
                               noDaemon, showVersion, ringBell, ticker, debugLog, keepGoing, extraSystemProperties,
                               threadCountRaw, imports, interactive, help, helpAdvanced, watch, watchViaFsNotify,
                               leftoverArgs, color, metaLevel, allowPositional, bsp, bspInstall, bspWatch, noBuildLock,
                               noWaitForBuildLock, offline, noFilesystemChecker, tabComplete, home, repl, noServer,
                               silent, disableCallgraph, disablePrompt, enableTicker, disableTicker, jshell));
}

}  // namespace brod::internal
