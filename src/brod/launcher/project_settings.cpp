/*
 * Looks up a project's launcher settings. A file named after the key wins outright, even when it
 * yields no values; otherwise the build file's header supplies them, through the launcher cache or
 * a fresh YAML parse, and interpolation comes last. The context carries the directories and the
 * functions that read the environment and YAML, and it remembers which build file was found, so
 * one context serves several keys.
 */
#include "brod/launcher/project_settings.h"

#include "brod/constants/build_info.h"
#include "brod/launcher/build_header.h"
#include "brod/launcher/cached_computed_value.h"
#include "brod/launcher/resolver_module.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace brod::launcher {
namespace {

constexpr std::string_view kBuildFiles[] = {"build.brod.yaml", "build.brod"};

// Takes the list by value so that its first element can be moved out; further values are dropped
// without an error.
std::optional<std::string> firstValue(std::vector<std::string> values) {
  if (values.empty()) return std::nullopt;
  return std::move(values.front());
}

std::vector<std::string> parseBuildFile(const SettingsContext& context, std::string_view fileName,
                                        const std::string& header, std::string_view key) {
  YamlReadResult result = context.readYaml(header);
  switch (result.error) {
    // A grammar error gets its own type because the entry point prints just its message, whereas
    // the plain Failure below ends up in a full exception report.
    case YamlReadResult::Error::Grammar:
      throw BuildHeaderDeserializationFailure(platform::kRuntimeException,
                                              "Failed de-serializing build header in " + std::string(fileName) + ": " +
                                                  platform::escapeLinesForMessage(result.errorText));
    case YamlReadResult::Error::Other:
      throw platform::Failure(platform::kRuntimeException, "Cannot read the YAML of " + std::string(fileName) + ": " +
                                                               platform::escapeLinesForMessage(result.errorText));
    case YamlReadResult::Error::None:
      break;
  }
  return settingValues(result.root, key);
}

SettingsContext processSettings(constants::OutFolderMode mode) {
  SettingsContext context;
  context.projectDirectory = platform::workingDirectory();
  context.outputDirectory = constants::OutFiles::shared().outFor(mode);
  context.environment = platform::environment;
  context.readYaml = readYamlInModule;
  return context;
}

}  // namespace

// The outer optional records that the search was made, the inner one what it found, so a project
// without a build file is also searched only once. A file created later goes unnoticed by this
// context. The stored view points into kBuildFiles, which lives as long as the program. The write
// to a mutable member is not locked, so threads must not share a context without their own
// synchronisation.
std::optional<std::string_view> SettingsContext::buildFile() const {
  if (!buildFile_) {
    buildFile_.emplace();
    for (std::string_view fileName : kBuildFiles) {
      if (platform::exists(projectDirectory / fileName)) {
        buildFile_->emplace(fileName);
        break;
      }
    }
  }
  return *buildFile_;
}

// Each mode's context is built on the first call for that mode and then kept, so the working
// directory is the one in force at that moment.
const SettingsContext& SettingsContext::forProcess(constants::OutFolderMode mode) {
  if (mode == constants::OutFolderMode::BSP) {
    static const SettingsContext bsp = processSettings(mode);
    return bsp;
  }
  static const SettingsContext regular = processSettings(mode);
  return regular;
}

std::map<std::string, std::string> interpolationVariables(const SettingsContext& context) {
  std::map<std::string, std::string> variables = context.environment();
  std::string workspace = std::filesystem::canonical(context.projectDirectory).string();
  // Assignment replaces inherited entries: a shell's PWD may run through a symbolic link, which
  // the canonical path resolves. Canonicalising throws if the project directory does not exist.
  variables["PWD"] = workspace;
  variables["WORKSPACE"] = workspace;
  variables["BROD_VERSION"] = std::string(constants::BuildInfo::brodVersion.value_or(""));
  variables["BROD_BIN_PLATFORM"] = std::string(constants::BuildInfo::brodBinPlatform.value_or(""));
  return variables;
}

std::vector<std::string> readOptsFileLines(const std::filesystem::path& path,
                                           const std::map<std::string, std::string>& variables) {
  std::string bytes;
  try {
    bytes = platform::readFile(path);
  } catch (const platform::IoFailure&) {
    return {};  // a directory of that name, say
  }
  std::optional<std::string> content = platform::decodeUtf8Strict(bytes);
  // Unlike a file that cannot be read, one that was read but holds invalid UTF-8 is reported, so
  // its settings are not silently lost.
  if (!content) throw platform::ioFailure(path.string() + ": Input is not valid UTF-8");
  std::vector<std::string> values;
  for (const std::string& line : platform::readLines(*content)) {
    std::string_view trimmed = platform::trim(line);
    // Trimming serves this test only. The line is passed on with its outer spaces, and a "#" after
    // other text stays part of the value.
    if (trimmed.empty() || trimmed.front() == '#') continue;
    values.push_back(BuildHeader::interpolateEnvVars(line, variables));
  }
  return values;
}

std::vector<std::string> settingValues(const YamlNode& root, std::string_view key) {
  if (root.kind != YamlNode::Kind::Mapping) return {};
  const YamlNode* value = root.find(std::string(key));
  if (value == nullptr || value->kind == YamlNode::Kind::Null) return {};
  if (value->kind != YamlNode::Kind::Sequence) return {value->toString()};
  std::vector<std::string> values;
  for (const YamlNode& item : value->items) {
    // Null elements are skipped rather than turned into text, so [a, null, b] gives "a" and "b".
    if (item.kind != YamlNode::Kind::Null) values.push_back(item.toString());
  }
  return values;
}

std::vector<std::string> loadBrodConfig(const SettingsContext& context, std::string_view key) {
  // Only a file that is there has values to interpolate; most projects have
  // none, and the variables cost a canonical working directory each.
  std::filesystem::path settingsFile = context.projectDirectory / std::string(".").append(key);
  if (platform::exists(settingsFile)) {
    return readOptsFileLines(std::filesystem::absolute(settingsFile), interpolationVariables(context));
  }
  std::optional<std::string_view> fileName = context.buildFile();
  if (!fileName) return {};
  std::string header = BuildHeader::readBuildHeader(context.projectDirectory / *fileName, *fileName);
  const auto parse = [&] { return parseBuildFile(context, *fileName, header, key); };
  // Accepts every cached entry, because the header text is the key and a changed header therefore
  // misses by itself.
  const auto anyValues = [](const CachedValues&) { return true; };
  std::optional<CachedValues> raw;
  if (context.keepsBuildFileValues) {
    raw = cachedComputedValueIn(context.outputDirectory, key, header, parse, anyValues);
  } else if (!(raw = cachedValueIn(context.outputDirectory, key, header, anyValues))) {
    raw = parse();
  }
  std::map<std::string, std::string> variables = interpolationVariables(context);
  std::vector<std::string> values;
  values.reserve(raw->size());
  for (const std::string& text : *raw) values.push_back(BuildHeader::interpolateEnvVars(text, variables));
  return values;
}

// A ".brod-jvm-version" file holding only comments gives none here, and the build file is not
// asked.
std::optional<std::string> brodJvmVersion(const SettingsContext& context) {
  return firstValue(loadBrodConfig(context, kBrodJvmVersion));
}

std::optional<std::string> brodJvmIndexVersion(const SettingsContext& context) {
  return firstValue(loadBrodConfig(context, kBrodJvmIndexVersion));
}

}  // namespace brod::launcher
