/*
 * Builds a command-line parser from one table of options and uses it to fill a BrodCliConfig.
 * buildParser() walks the table, and the member pointer in each row selects the declare() overload
 * that registers the field under its own type. The parser, its settings and the name line are each
 * built on first use and kept, so later parses reuse them. Two member lists stand apart from the
 * table and are kept in step by hand: the fields toString() prints and the flags noDaemonEnabled()
 * counts.
 */
#include "brod/internal/brod_cli_config.h"

#include <iterator>
#include <optional>
#include <string_view>
#include <tuple>
#include <variant>

#include "brod/api/path_tokens_reader.h"
#include "brod/util/build_info.h"
#include "flagwise/record_schema.h"
#include "platform/record_text.h"

namespace brod::internal {
namespace {

using Config = BrodCliConfig;

// The member an option fills; one alternative per kind of option value.
using Member =
    std::variant<flagwise::Flag Config::*, bool Config::*, std::optional<bool> Config::*, std::optional<int> Config::*,
                 std::optional<std::string> Config::*, std::map<std::string, std::string> Config::*,
                 std::vector<std::string> Config::*, flagwise::Leftover<std::string> Config::*, vado::Path Config::*>;

// One row per option, in field order: the field, its member, its explicit
// long name ("" to answer to the dashed field name and the field name), its
// short letter (0 for none), whether help shows it, and its help text.
struct Option {
  // This view and the ones below point at string literals, which live as long as the program, so
  // the table can be constexpr and its rows never dangle.
  std::string_view field;
  // The type of the member pointer settles which alternative the variant holds, so a row never
  // states its option's kind. A field of a type the variant lacks does not compile until an
  // alternative is added.
  Member member;
  std::string_view name;
  char16_t shortName;
  bool hidden;
  std::string_view doc;
};

// These two names stand in for a bare true or false in the hidden column, where the meaning would
// be lost among the other values.
constexpr bool kShown = false;
constexpr bool kHidden = true;

// Shared by the rows whose options are still parsed, so a command line that carries them is not
// rejected as unknown.
constexpr std::string_view kKeptForCompatibility = "Unsupported, but kept for compatibility";

// A new option needs a struct member, a row here, a place in toString() and a higher count in the
// assertion below. Short letters must stay distinct, and case counts: u'd' is debug while u'D' is
// define. The letter h belongs to the hidden home option, so help has no short form.
constexpr Option kOptions[] = {
    {"noDaemon", &Config::noDaemon, "", 0, kShown,
     "Run without a long-lived background daemon. Must be the first argument."},
    {"showVersion", &Config::showVersion, "version", u'v', kShown, "Show brod version information and exit."},
    {"ringBell", &Config::ringBell, "bell", u'b', kShown,
     "Ring the bell once if the run completes successfully, twice if it fails."},
    {"ticker", &Config::ticker, "", 0, kShown,
     "Enable or disable the ticker log, which provides information on running\n"
     "           tasks and where each log line came from"},
    {"debugLog", &Config::debugLog, "debug", u'd', kShown, "Show debug output on STDOUT"},
    {"keepGoing", &Config::keepGoing, "", u'k', kShown, "Continue build, even after build failures."},
    {"extraSystemProperties", &Config::extraSystemProperties, "define", u'D', kShown,
     "Define (or overwrite) a system property."},
    {"threadCountRaw", &Config::threadCountRaw, "jobs", u'j', kShown,
     "The number of parallel threads. It can be an integer e.g. `5`\n"
     "           meaning 5 threads, an expression e.g. `0.5C` meaning\n"
     "           half as many threads as available cores, or `C-2`\n"
     "           meaning 2 threads less than the number of cores. `1` disables\n"
     "           parallelism and `0` (the default) uses 1 thread per core."},
    {"imports", &Config::imports, "import", 0, kShown, "Additional ivy dependencies to load into brod, e.g. plugins."},
    {"interactive", &Config::interactive, "", u'i', kShown,
     "Run Brod in interactive mode, suitable for opening REPLs and taking user input.\n"
     "          Identical to --no-daemon. Must be the first argument."},
    {"help", &Config::help, "", 0, kShown, "Print this help message and exit."},
    {"helpAdvanced", &Config::helpAdvanced, "", 0, kShown,
     "Print a internal or advanced command flags not intended for common usage"},
    {"watch", &Config::watch, "", u'w', kShown, "Watch and re-run the given tasks when when their inputs change."},
    {"watchViaFsNotify", &Config::watchViaFsNotify, "notify-watch", 0, kShown,
     "Use filesystem based file watching instead of polling based one (defaults to true)."},
    {"leftoverArgs", &Config::leftoverArgs, "task", 0, kShown,
     "The name or a query of the tasks(s) you want to build."},
    {"color", &Config::color, "", 0, kShown,
     "Toggle colored output; by default enabled only if the console is interactive\n"
     "         or FORCE_COLOR environment variable is set, and NO_COLOR environment variable is not set"},
    {"metaLevel", &Config::metaLevel, "", 0, kShown,
     "Select a meta-level to run the given tasks. Level 0 is the main project in `build.brod`,\n"
     "           level 1 the first meta-build in `brod-build/build.brod`, etc."},
    {"allowPositional", &Config::allowPositional, "", 0, kShown,
     "Allows command args to be passed positionally without `--arg` by default"},
    {"bsp", &Config::bsp, "", 0, kHidden,
     "Enable BSP server mode. Typically used by a BSP client when starting the Brod BSP server."},
    {"bspInstall", &Config::bspInstall, "", 0, kHidden, "Create brod-bsp.json with Brod details under .bsp/"},
    {"bspWatch", &Config::bspWatch, "", 0, kHidden,
     "Automatically reload the build when its sources change when running the BSP server (defaults to true)."},
    {"noBuildLock", &Config::noBuildLock, "", 0, kHidden,
     "Evaluate tasks / commands without acquiring an exclusive lock on the Brod output directory"},
    {"noWaitForBuildLock", &Config::noWaitForBuildLock, "", 0, kHidden,
     "Do not wait for an exclusive lock on the Brod output directory to evaluate tasks / commands."},
    {"offline", &Config::offline, "", 0, kShown,
     "\n"
     "        Try to work offline.\n"
     "        This tells modules that support it to work offline and avoid any access to the internet.\n"
     "        This is on a best effort basis.\n"
     "        There are currently no guarantees that modules don't attempt to fetch remote sources.\n"
     "      "},
    {"noFilesystemChecker", &Config::noFilesystemChecker, "", 0, kShown,
     "\n"
     "        Globally disables the checks that prevent you from reading and writing to disallowed\n"
     "        files or folders during evaluation. Useful as an escape hatch in case you desperately\n"
     "        need to do something unusual and you are willing to take the risk\n"
     "      "},
    {"tabComplete", &Config::tabComplete, "", 0, kShown, "Runs Brod in tab-completion mode"},
    {"home", &Config::home, "", u'h', kHidden, kKeptForCompatibility},
    {"repl", &Config::repl, "", 0, kShown,
     "Open a Ruvov REPL with the classpath of the meta-level 1 build module (brod-build/).\n"
     "        Implies options `--meta-level 1` and `--no-server`."},
    {"noServer", &Config::noServer, "", 0, kHidden, "Deprecated, use `--no-deamon` instead"},
    {"silent", &Config::silent, "", u's', kHidden, kKeptForCompatibility},
    {"disableCallgraph", &Config::disableCallgraph, "disable-callgraph", 0, kHidden, kKeptForCompatibility},
    {"disablePrompt", &Config::disablePrompt, "", 0, kHidden, kKeptForCompatibility},
    {"enableTicker", &Config::enableTicker, "", 0, kHidden, kKeptForCompatibility},
    {"disableTicker", &Config::disableTicker, "", 0, kHidden, "Deprecated, use `--ticker false` instead"},
    {"jshell", &Config::jshell, "", 0, kShown,
     "Open a JShell REPL with the classpath of the meta-level 1 build module (brod-build/).\n"
     "               This is useful for interactively testing and debugging your build logic.\n"
     "               Implies options `--meta-level 1` and `--no-server`."},
};
// Stops the build when a row is added or dropped without a matching change here. It counts rows
// only: a field listed twice in place of another would still pass.
static_assert(std::size(kOptions) == 35);

// Serves every kind of member except the path. For a vado::Path member both overloads match
// equally well, and the language then prefers the non-template one below, so the path needs no
// special case at the call.
template <typename T>
void declare(flagwise::RecordSchema<Config>& schema, const Option& option, T Config::*member,
             const flagwise::arg& descriptor) {
  schema.field(option.field, member, descriptor);
}

// The path option is read relative to the workspace, and its default, the
// user's home directory, is looked up only when --home is absent.
void declare(flagwise::RecordSchema<Config>& schema, const Option& option, vado::Path Config::*member,
             const flagwise::arg& descriptor) {
  schema.field(option.field, member, descriptor, &vado::home, api::PathTokensReader::instance());
}

// Registers the rows in table order. It is costly enough to run once, so callers go through
// BrodCliConfig::parser(), which keeps the result.
flagwise::ParserForClass<Config> buildParser() {
  flagwise::RecordSchema<Config> schema;
  for (const Option& option : kOptions) {
    // The descriptor owns copies of the name and help text. An empty name in the row becomes
    // nullopt here, which is how a row such as keepGoing leaves the long name to be derived from
    // the field.
    const flagwise::arg descriptor{
        .name = option.name.empty() ? std::nullopt : std::optional<std::string>(option.name),
        .shortName = option.shortName,
        .doc = std::string(option.doc),
        .hidden = option.hidden,
    };
    // The visit recovers the concrete pointer type. For ticker, member is a pointer to
    // std::optional<bool> and the template is called with that T; for home it is a pointer to
    // vado::Path and the path overload runs.
    std::visit([&](auto member) { declare(schema, option, member, descriptor); }, option.member);
  }
  return schema.parser("apply");
}

// Fixed choices for the launcher's own parse. The allowPositional set here is unrelated in effect
// to the option of the same name, which is just a field the parse fills. The name line and usage
// text replace the heading of the rendered help, and the mapper gives names their dashed form, as
// keepGoing to keep-going.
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
  // With no version in the build information the line ends right after "version ", with its
  // trailing space. Being local to the function, it is built at the first call and not during
  // static initialisation, whose order across source files is unspecified.
  static const std::string line = "Brod Build Tool, version " + std::string(util::BuildInfo::brodVersion.value_or(""));
  return line;
}

const flagwise::ParserForClass<BrodCliConfig>& BrodCliConfig::parser() {
  // Initialised exactly once even if threads race to the first call, and the returned reference
  // stays valid until the process shuts down.
  static const flagwise::ParserForClass<BrodCliConfig> value = buildParser();
  return value;
}

api::daemon::Result<BrodCliConfig> BrodCliConfig::parse(const std::vector<std::string>& args) {
  static const flagwise::ParseSettings parseSettings = settings();
  // Success and failure both come back as a value, so a caller has to look at the result before
  // using the record.
  return api::daemon::Result<BrodCliConfig>::fromEither(parser().constructEither(args, parseSettings));
}

// Returns a count and not a bool, so a caller can tell one such flag from several that were given
// together: --repl alone gives 1, --repl with --no-server gives 2.
int BrodCliConfig::noDaemonEnabled() const {
  int count = 0;
  // The braced list copies the flags, so the loop reads them without touching the record. A new
  // option that should count as one of these modes must be added to it.
  for (const flagwise::Flag& flag : {interactive, jshell, repl, noDaemon, noServer, bsp}) count += flag.value ? 1 : 0;
  return count;
}

std::string BrodCliConfig::toString() const {
  // std::tie binds references, so no field is copied for printing. The order follows the
  // declarations in the struct and decides the order of the text. A field left out here goes
  // missing from the text without an error, whereas the defaulted operator== picks up new fields
  // by itself.
  return "BrodCliConfig" + platform::textOf(std::tie(
                               noDaemon, showVersion, ringBell, ticker, debugLog, keepGoing, extraSystemProperties,
                               threadCountRaw, imports, interactive, help, helpAdvanced, watch, watchViaFsNotify,
                               leftoverArgs, color, metaLevel, allowPositional, bsp, bspInstall, bspWatch, noBuildLock,
                               noWaitForBuildLock, offline, noFilesystemChecker, tabComplete, home, repl, noServer,
                               silent, disableCallgraph, disablePrompt, enableTicker, disableTicker, jshell));
}

}  // namespace brod::internal
