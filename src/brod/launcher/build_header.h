#pragma once
// The text helpers of the project settings: the YAML build header of a
// build file, the file/line/caret error layout, and environment-variable
// interpolation.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace brod::launcher {

struct BuildHeader {
  /// The YAML text of a build file: the whole file for a name ending in
  /// ".yaml", else its leading "//|" lines with that prefix (and one blank)
  /// removed, joined with "\n". `fileName` is the name used in error texts.
  static std::string readBuildHeader(const std::filesystem::path& path, std::string_view fileName);

  /// "[error] file:line:column", the line's text, a caret under the column,
  /// and the message, on four lines.
  static std::string formatError(std::string_view fileName, int lineNumber, int column, std::string_view lineText,
                                 std::string_view message);
  /// Raises the formatError text for the 0-based `lineIndex`, column 1.
  [[noreturn]] static void throwBuildHeaderError(std::string_view fileName, int lineIndex, std::string_view lineText,
                                                 std::string_view message);

  /// Replaces "${NAME}" and "$NAME" (NAME of A-Z, 0-9 and "_", not starting
  /// with a digit) by the variable's value, and "$$" / "${$}" by "$", in one
  /// pass. A name without a variable fails with "Cannot interpolate missing env var".
  static std::string interpolateEnvVars(std::string_view text, const std::map<std::string, std::string>& variables);
};

}  // namespace brod::launcher
