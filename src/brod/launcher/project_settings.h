#pragma once
// The project's launcher settings ("brod-opts", "brod-jvm-opts",
// "brod-jvm-version", "brod-jvm-index-version"): from a file named "." and
// the key in the working directory, else from the YAML of the first existing
// of "build.brod.yaml" and "build.brod" (its "//|" header).
//
// Values from a build file are cached in the launcher cache keyed by the
// header text, before interpolation: interpolation runs on every lookup, so a
// changed environment variable is seen and a missing one is reported even
// when the header is unchanged.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brod/constants/out_files.h"
#include "brod/resolver_interface/yaml_value.h"
#include "platform/failure.h"

namespace brod::launcher {

using resolver_interface::YamlNode;
using resolver_interface::YamlReadResult;

inline constexpr std::string_view kBrodOpts = "brod-opts";
inline constexpr std::string_view kBrodJvmOpts = "brod-jvm-opts";
inline constexpr std::string_view kBrodJvmVersion = "brod-jvm-version";
inline constexpr std::string_view kBrodJvmIndexVersion = "brod-jvm-index-version";

/// A YAML grammar error in a build header. The entry prints its message and
/// ends the process with status 1 at once, whatever step it came from.
class BuildHeaderDeserializationFailure : public platform::Failure {
 public:
  using Failure::Failure;
};

/// What a settings lookup reads besides the files of the working directory.
struct SettingsContext {
  using ReadYaml = std::function<YamlReadResult(std::string_view)>;
  using ReadEnvironment = std::function<std::map<std::string, std::string>()>;

  /// The directory holding the settings files and build files.
  std::filesystem::path projectDirectory;
  /// The output directory whose launcher cache keeps values from build files.
  std::filesystem::path outputDirectory;
  /// Read only when a settings file needs interpolating, which a warm run
  /// without settings files never does.
  ReadEnvironment environment;
  ReadYaml readYaml;
  /// Whether values parsed from a build file go into the launcher cache. A
  /// lookup made ahead of its step's place in the run reads the cache but
  /// writes nothing, so the files stay as the run leaves them at that point.
  bool keepsBuildFileValues = true;

  /// The first of "build.brod.yaml" and "build.brod" that exists in the
  /// project directory, looked up once: a run asks for several keys.
  std::optional<std::string_view> buildFile() const;

  /// The process's own, one per mode, for the main thread: the working
  /// directory, the mode's output directory, the whole environment, and YAML
  /// read through the resolver module.
  static const SettingsContext& forProcess(constants::OutFolderMode mode);

 private:
  mutable std::optional<std::optional<std::string_view>> buildFile_;
};

/// The values of one setting key, in order; empty when nothing sets it.
std::vector<std::string> loadBrodConfig(const SettingsContext& context, std::string_view key);
/// The first value of "brod-jvm-version", or none.
std::optional<std::string> brodJvmVersion(const SettingsContext& context);
/// The first value of "brod-jvm-index-version", or none.
std::optional<std::string> brodJvmIndexVersion(const SettingsContext& context);

/// The environment plus PWD and WORKSPACE (the canonical project directory),
/// BROD_VERSION and BROD_BIN_PLATFORM (build information).
std::map<std::string, std::string> interpolationVariables(const SettingsContext& context);

/// The lines of a settings file: blank lines and lines starting with "#"
/// (after trimming) skipped, every other line interpolated as it stands. A
/// file that cannot be opened (a directory, say) gives no lines.
std::vector<std::string> readOptsFileLines(const std::filesystem::path& path,
                                           const std::map<std::string, std::string>& variables);

/// The uninterpolated values of `key` in a YAML root: none unless the root is
/// a mapping holding the key; a sequence gives one value per non-null
/// element; any other non-null value gives its one text form.
std::vector<std::string> settingValues(const YamlNode& root, std::string_view key);

}  // namespace brod::launcher
