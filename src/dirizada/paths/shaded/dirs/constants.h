#pragma once
// The operating system the per-user directory rules follow, taken once per
// process from the "os.name" property.

#include <string>
#include <string_view>

namespace dirizada::paths::shaded::dirs {

inline constexpr std::string_view kUnsupportedOperatingSystemException =
    "dirizada.paths.shaded.dirs.UnsupportedOperatingSystemException";

enum class OsKind { Linux, MacOs, Windows, Bsd, Solaris, IbmI, Aix };

/// Linux, BSD, Solaris, IBM i and AIX share the Linux rules.
bool isLinuxFamily(OsKind kind);

struct Constants {
  /// "os.name" as read on first use.
  static const std::string& operatingSystemName();
  /// The kind of operatingSystemName(); an unknown name fails on every call.
  static OsKind operatingSystem();
  /// The kind of a name by the first of its lower-cased substrings "linux",
  /// "mac", "windows", "bsd", "sunos", "os/400" or "os400", "aix"; an
  /// UnsupportedOperatingSystemException when none occurs.
  static OsKind detect(std::string_view osName);
};

}  // namespace dirizada::paths::shaded::dirs
