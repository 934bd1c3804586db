#include "dirizada/util/print.h"

#include <algorithm>

#include "platform/text.h"

namespace dirizada::util {

namespace {

std::vector<std::string> firstTwoParts(const std::string& text) {
  std::vector<std::string> parts = platform::split(text, '.');
  parts.resize(std::min<std::size_t>(parts.size(), 2));
  return parts;
}

}  // namespace

bool Print::compatibleVersions(const version::VersionConstraint& constraint, const version::Version& version) {
  if (constraint.interval() != version::VersionInterval::unbounded()) return constraint.interval().contains(version);
  const std::optional<version::Version>& preferred = constraint.preferred();
  return preferred && firstTwoParts(preferred->repr()) == firstTwoParts(version.repr());
}

const Print::Colors& Print::Colors::coloured() {
  static const Colors colors{"\x1b[31m", "\x1b[33m", "\x1b[0m"};
  return colors;
}

const Print::Colors& Print::Colors::plain() {
  static const Colors colors{"", "", ""};
  return colors;
}

}  // namespace dirizada::util
