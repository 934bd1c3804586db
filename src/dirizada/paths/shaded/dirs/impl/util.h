#pragma once
// Text rules the per-user directory computations share.

#include <optional>
#include <string>
#include <string_view>

namespace dirizada::paths::shaded::dirs::impl {

struct Util {
  /// Drops leading and trailing spaces (U+0020 only), turns each inner run of
  /// spaces into `replacement` and, when asked, lower-cases every other code
  /// point by the simple mapping.
  static std::string trimLowercaseReplaceWhitespace(std::string_view text, std::string_view replacement,
                                                    bool lowerCase);
  /// ensureSingleSlash(value, valueSuffix), or of the default pair when the
  /// value is absent or empty.
  static std::string defaultIfNullOrEmptyExtended(const std::optional<std::string>& value, std::string_view valueSuffix,
                                                  std::string_view defaultValue, std::string_view defaultSuffix);
};

struct Linux {
  /// The two texts joined by exactly one "/", looking at one character on
  /// each side of the seam.
  static std::string ensureSingleSlash(std::string_view first, std::string_view second);
  /// `runtimeBase` + "/" + projectPath; none when the base is absent or empty.
  static std::optional<std::string> runtimeDir(const std::optional<std::string>& runtimeBase,
                                               std::string_view projectPath);
};

}  // namespace dirizada::paths::shaded::dirs::impl
