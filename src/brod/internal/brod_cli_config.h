#pragma once
// brod::internal::BrodCliConfig: the launcher's 35 command-line options. The
// launcher parses them only to choose its mode; the arguments themselves go
// on unchanged to the daemon or the one-shot process.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "brod/api/daemon/result.h"
#include "flagwise/flag.h"
#include "flagwise/parser_for_class.h"
#include "vado/dirs.h"
#include "vado/path.h"

namespace brod::internal {

struct BrodCliConfig {
  flagwise::Flag noDaemon;
  flagwise::Flag showVersion;
  flagwise::Flag ringBell;
  std::optional<bool> ticker;
  flagwise::Flag debugLog;
  flagwise::Flag keepGoing;
  std::map<std::string, std::string> extraSystemProperties;
  std::optional<std::string> threadCountRaw;
  std::vector<std::string> imports;
  flagwise::Flag interactive;
  flagwise::Flag help;
  flagwise::Flag helpAdvanced;
  flagwise::Flag watch;
  bool watchViaFsNotify = true;
  flagwise::Leftover<std::string> leftoverArgs;
  std::optional<bool> color;
  std::optional<int> metaLevel;
  flagwise::Flag allowPositional;
  flagwise::Flag bsp;
  flagwise::Flag bspInstall;
  bool bspWatch = true;
  flagwise::Flag noBuildLock;
  flagwise::Flag noWaitForBuildLock;
  flagwise::Flag offline;
  flagwise::Flag noFilesystemChecker;
  flagwise::Flag tabComplete;
  /// A parse fills it from --home or, when that is absent, with the user's
  /// home directory; the root only makes a record constructible without one.
  vado::Path home = vado::root();
  flagwise::Flag repl;
  flagwise::Flag noServer;
  flagwise::Flag silent;
  flagwise::Flag disableCallgraph;
  flagwise::Flag disablePrompt;
  std::optional<bool> enableTicker;
  flagwise::Flag disableTicker;
  flagwise::Flag jshell;

  /// The record, or the rendered error text. Bad input never raises.
  static api::daemon::Result<BrodCliConfig> parse(const std::vector<std::string>& args);
  /// How many of interactive, jshell, repl, noDaemon, noServer and bsp are set.
  int noDaemonEnabled() const;

  /// The parser over the 35 signatures, built on first use.
  static const flagwise::ParserForClass<BrodCliConfig>& parser();
  /// "Brod Build Tool, version " and the launcher's version.
  static const std::string& nameLine();
  static constexpr const char* kUsage = "\nUsage: brod [options] task [task-options] [+ task ...]\n";

  bool operator==(const BrodCliConfig&) const = default;
  /// "BrodCliConfig(" and the 35 field values joined with ",", then ")".
  std::string toString() const;
};

}  // namespace brod::internal
