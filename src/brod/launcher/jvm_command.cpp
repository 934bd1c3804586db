/*
 * Assembles the strings a child JVM is started with: executable path, argument list, environment
 * and argument-file text. The command builder splits the "BROD_" properties by name, so that
 * secret ones leave in a map of their own, in the form argumentFileContent takes, while the rest
 * become "-D" arguments.
 */
#include "brod/launcher/jvm_command.h"

#include <cstdio>
#include <random>

#include "platform/text.h"

namespace brod::launcher {
namespace {

// Only the text is folded to lower case, and only its ASCII letters, so the suffix must be passed
// in lower case. "API_Token" matches "token" because its last five characters fold to it.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

std::string valueOr(const Environment& environment, const std::string& name) {
  auto found = environment.find(name);
  return found == environment.end() ? std::string() : found->second;
}

}  // namespace

std::string javaExeFor(const std::optional<std::string>& javaHome, bool isWin,
                       const std::filesystem::path& workingDirectory) {
  if (!javaHome) return "java";
  std::string exe = *javaHome + "/bin/java" + (isWin ? ".exe" : "");
  std::filesystem::path path(exe);
  // With working directory "/work", the home "jdk" gives "/work/jdk/bin/java", while "/opt/jdk"
  // keeps the path exactly as built.
  return path.is_absolute() ? exe : (workingDirectory / path).string();
}

std::string javaHomeCacheKey(std::string_view jvmId, const std::optional<std::string>& indexVersion) {
  std::string key(jvmId);
  if (indexVersion) key += ":" + *indexVersion;
  return key;
}

bool isSecretProperty(std::string_view name) {
  return endsWithIgnoringCase(name, "password") || endsWithIgnoringCase(name, "token") ||
         endsWithIgnoringCase(name, "secret");
}

JvmCommand brodLaunchJvmCommand(const JvmCommandInputs& inputs) {
  JvmCommand command;
  command.arguments.push_back(inputs.javaExe);
  for (const auto& [name, value] : inputs.properties) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (name.rfind("BROD_", 0) != 0) continue;
    if (isSecretProperty(name)) {
      command.secretProperties.emplace(name, value);
    } else {
      command.arguments.push_back("-D" + name + "=" + value);
    }
  }
  if (inputs.serverTimeoutMillis) {
    command.arguments.push_back("-Dbrod.server_timeout=" + *inputs.serverTimeoutMillis);
  }
  command.arguments.push_back("-Dfile.encoding=UTF-8");
  // These come after the "-D" entries above because the java launcher lets the last setting of a
  // repeated property win, so a project can override them.
  command.arguments.insert(command.arguments.end(), inputs.jvmOpts.begin(), inputs.jvmOpts.end());
  command.arguments.push_back("-cp");
  std::string classPath;
  for (std::size_t i = 0; i < inputs.classPath.size(); ++i) {
    if (i > 0) classPath += inputs.pathListSeparator;
    classPath += inputs.classPath[i];
  }
  // Pushed even when the class path is empty, so that "-cp" never takes the next argument as its
  // operand.
  command.arguments.push_back(std::move(classPath));
  return command;
}

std::string argumentFileContent(const PropertyMap& properties) {
  std::string content;
  for (const auto& [name, value] : properties) {
    content += '"';
    // Backslashes and quotes are doubled or escaped so that the quoted form survives: the value
    // C:\a is written as C:\\a. A raw line break would end the line inside the quotes.
    for (char c : "-D" + name + "=" + value) {
      switch (c) {
        case '"':
          content += "\\\"";
          break;
        case '\\':
          content += "\\\\";
          break;
        case '\n':
          content += "\\n";
          break;
        case '\r':
          content += "\\r";
          break;
        case '\t':
          content += "\\t";
          break;
        default:
          content += c;
      }
    }
    content += "\"\n";
  }
  return content;
}

Environment childEnvironment(const ChildEnvironmentInputs& inputs) {
  Environment environment = inputs.launcherEnvironment;
  environment["BROD_WORKSPACE_ROOT"] = inputs.workspaceRoot;
  environment["BROD_ENABLE_STATIC_CHECKS"] = "true";
  // A variable that is set but empty counts as present, so it is kept and the callback is not run.
  if (environment.find("BROD_EXECUTABLE_PATH") == environment.end()) {
    environment["BROD_EXECUTABLE_PATH"] = inputs.executablePath();
  }
  // Trimming drops the joining space when one side is missing: unset and "-Xmx1g" give "-Xmx1g".
  // If nothing remains, the copied environment keeps whatever it had.
  std::string javaOptions(platform::trim(valueOr(inputs.launcherEnvironment, "JDK_JAVA_OPTIONS") + " " +
                                         valueOr(inputs.launcherEnvironment, "JAVA_OPTS")));
  if (!javaOptions.empty()) environment["JDK_JAVA_OPTIONS"] = javaOptions;
  return environment;
}

std::string newRunId() {
  std::random_device random;
  std::uniform_int_distribution<std::uint32_t> draw;
  // Eight digits and the terminating zero; the padding turns 255 into "000000ff".
  char text[9];
  std::snprintf(text, sizeof text, "%08x", draw(random));
  return text;
}

}  // namespace brod::launcher
