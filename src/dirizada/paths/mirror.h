#pragma once
// Mirror files: properties files (ISO 8859-1) in which every mirror N has an
// "N.to" destination, "N.from" sources separated by ";" and an optional
// "N.type" ("tree" by default, or "maven"). The default files are
// "mirror.properties" in each configuration directory, or the one file that
// DIRIZADA_MIRRORS / "dirizada.mirrors" names; DIRIZADA_EXTRA_MIRRORS /
// "dirizada.mirrors.extra" adds one more.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dirizada::paths {

struct Mirror {
  /// The type name of the reader's errors.
  static constexpr std::string_view kMirrorPropertiesException = "dirizada.paths.Mirror$MirrorPropertiesException";
  using Value = std::optional<std::string>;

  std::vector<std::string> from;
  std::string to;
  /// "maven" or "tree".
  std::string type;

  /// The variable's path when set and not empty, else the property's, else
  /// "mirror.properties" in each directory.
  static std::vector<std::filesystem::path> defaultConfigFiles(const Value& env, const Value& prop,
                                                               const std::vector<std::filesystem::path>& directories);
  /// The variable's path when set (even empty), else the property's.
  static std::optional<std::filesystem::path> extraConfigFile(const Value& env, const Value& prop);
  /// The file's mirrors in file order. A read error or a malformed "\u"
  /// escape passes through; a bad entry raises "Parsing " + the path, caused
  /// by the entry's own error.
  static std::vector<Mirror> parse(const std::filesystem::path& file);
  /// The mirrors of a key table, in its order; the first bad entry raises.
  static std::vector<Mirror> parse(const std::vector<std::pair<std::string, std::string>>& table);

  bool operator==(const Mirror&) const = default;
  /// "Mirror(from=List(a, b), to=c, type=tree)".
  std::string toString() const;
};

}  // namespace dirizada::paths
