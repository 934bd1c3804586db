/*
 * Locates an installed JVM by trying the environment first and then a command suited to the OS. A
 * usable JAVA_HOME ends the search before a command is run. Otherwise the output of one command is
 * reduced to a path, and a command that reports failure or prints no home yields none.
 */
#include "dirizada/jvm/system_jvm.h"

#include "platform/failure.h"
#include "platform/text.h"

namespace dirizada::jvm {
namespace {

constexpr std::string_view kJavaHomeLine = "java.home = ";

std::optional<std::filesystem::path> macOsJavaHome(const CommandOutput& commands) {
  util::Either<int, std::string> output = commands.run({"/usr/libexec/java_home"}, false, {});
  if (output.isLeft()) return std::nullopt;
  std::string_view home = platform::trim(output.right());
  if (home.empty()) return std::nullopt;
  return std::filesystem::path(home);
}

std::optional<std::filesystem::path> javaCommandHome(const CommandOutput& commands) {
  util::Either<int, std::string> output = [&]() -> util::Either<int, std::string> {
    // A missing `java` surfaces as an IoFailure; mapping it to a Left makes it read as "no system
    // JVM" like a failing exit.
    try {
      return commands.run({"java", "-XshowSettings:properties", "-version"}, true, {{"__DIRIZADA_JAVA_FAIL", "true"}});
    } catch (const platform::IoFailure&) {
      return util::Left(-1);  // no `java` to ask
    }
  }();
  if (output.isLeft()) return std::nullopt;
  std::optional<std::string> home = javaHomeProperty(output.right());
  if (!home) return std::nullopt;
  return std::filesystem::path(*home);
}

}  // namespace

std::optional<std::string> javaHomeProperty(std::string_view output) {
  for (const std::string& line : platform::readLines(output)) {
    // Trimming comes first because the settings lines are indented, and the prefix must match from
    // the first character.
    std::string_view trimmed = platform::trim(line);
    if (trimmed.starts_with(kJavaHomeLine)) return std::string(trimmed.substr(kJavaHomeLine.size()));
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> SystemJvmProbe::find() const {
  if (getEnv) {
    std::optional<std::string> javaHome = (*getEnv)("JAVA_HOME");
    if (javaHome && !javaHome->empty()) {
      if (!std::filesystem::path(*javaHome).is_absolute()) {
        throw platform::Failure(platform::kException, "JAVA_HOME is not an absolute path: " + *javaHome);
      }
      return std::filesystem::path(*javaHome);
    }
  }
  // commandOutput must be set whenever JAVA_HOME does not decide the answer.
  return os == "darwin" ? macOsJavaHome(*commandOutput) : javaCommandHome(*commandOutput);
}

}  // namespace dirizada::jvm
