/*
 * Maps the operating system's name to the kind that the directory rules branch on, by searching
 * its lower-cased form for known substrings. The name is kept after the first read, while the
 * mapping runs again on each call.
 */
#include "dirizada/paths/shaded/dirs/constants.h"

#include <array>
#include <utility>

#include "platform/failure.h"
#include "platform/properties.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace dirizada::paths::shaded::dirs {

// Defined by exclusion, so a newly added kind counts as Linux-like until it is named here.
bool isLinuxFamily(OsKind kind) { return kind != OsKind::MacOs && kind != OsKind::Windows; }

OsKind Constants::detect(std::string_view osName) {
  // Order matters: for a name holding several needles, the earlier row wins.
  static constexpr std::array<std::pair<std::string_view, OsKind>, 8> kKinds{{
      {"linux", OsKind::Linux},
      {"mac", OsKind::MacOs},
      {"windows", OsKind::Windows},
      {"bsd", OsKind::Bsd},
      {"sunos", OsKind::Solaris},
      {"os/400", OsKind::IbmI},
      {"os400", OsKind::IbmI},
      {"aix", OsKind::Aix},
  }};
  // Root-locale rules keep "WINDOWS" matching; Turkish rules would lower its "I" to a dotless
  // letter.
  const std::string lower = platform::fromUtf16(platform::toLowerCaseRoot(platform::toUtf16(osName)));
  for (const auto& [needle, kind] : kKinds) {
    if (lower.find(needle) != std::string::npos) return kind;
  }
  throw platform::Failure(kUnsupportedOperatingSystemException,
                          "directories are not supported on " + std::string(osName));
}

const std::string& Constants::operatingSystemName() {
  // A missing property becomes an empty name, which matches no needle, so detect throws.
  static const std::string name = platform::Properties::process().getOr("os.name", "");
  return name;
}

OsKind Constants::operatingSystem() { return detect(operatingSystemName()); }

}  // namespace dirizada::paths::shaded::dirs
