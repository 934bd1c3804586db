/*
 * Converts between selector text and the three fixed instances, with one name table serving both
 * parsing and printing.
 */
#include "dirizada/version/latest.h"

#include <array>

namespace dirizada::version {

// The numbers index kNames and also rank the instances in compare, so keep them aligned with both.
constinit const Latest Latest::Stable{0, "Stable"};
constinit const Latest Latest::Release{1, "Release"};
constinit const Latest Latest::Integration{2, "Integration"};

namespace {

// Indexed by order.
constexpr std::array<std::string_view, 3> kNames{"stable", "release", "integration"};

}  // namespace

std::optional<Latest> Latest::apply(std::string_view text) {
  constexpr std::string_view kPrefix = "latest.";
  if (!text.starts_with(kPrefix)) return std::nullopt;
  for (const Latest& latest : {Stable, Release, Integration}) {
    // "latest.release" leaves "release", which matches; "latest." leaves nothing and matches none.
    if (text.substr(kPrefix.size()) == latest.name()) return latest;
  }
  return std::nullopt;
}

std::string_view Latest::name() const { return kNames[static_cast<std::size_t>(order())]; }

std::string Latest::asString() const { return "latest." + std::string(name()); }

}  // namespace dirizada::version
