#pragma once
// Small helpers shared by grouping, the parser entry and the renderer.

#include <optional>
#include <string>
#include <string_view>

namespace flagwise {

struct Util {
  /// Writes `separator` before a digit that follows a letter and before a
  /// capital that follows a lower-case letter or a digit; capitals are lowered.
  /// Always present (empty for an empty name).
  static std::optional<std::string> baseNameMapper(std::string_view name, char separator);
  /// baseNameMapper with "-": noDaemon becomes no-daemon.
  static std::optional<std::string> kebabCaseNameMapper(std::string_view name);
  /// A mapper that maps nothing.
  static std::optional<std::string> nullNameMapper(std::string_view name);
  /// The token in double quotes, with Java-style escapes for quotes,
  /// backslashes and control characters.
  static std::string literalize(std::string_view token);
};

}  // namespace flagwise
