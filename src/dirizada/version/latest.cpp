#include "dirizada/version/latest.h"

#include <array>
#include <functional>

namespace dirizada::version {
namespace {

struct Names {
  std::string_view name;
  std::string_view textForm;
};

// Indexed by order.
constexpr std::array<Names, 3> kNames{{{"stable", "Stable"}, {"release", "Release"}, {"integration", "Integration"}}};

}  // namespace

std::optional<Latest> Latest::apply(std::string_view text) {
  constexpr std::string_view kPrefix = "latest.";
  if (!text.starts_with(kPrefix)) return std::nullopt;
  for (const Latest& latest : {Stable, Release, Integration}) {
    if (text.substr(kPrefix.size()) == latest.name()) return latest;
  }
  return std::nullopt;
}

std::string_view Latest::name() const { return kNames[order()].name; }

std::string Latest::asString() const { return "latest." + std::string(name()); }

std::string_view Latest::toString() const { return kNames[order()].textForm; }

std::size_t Latest::hash() const { return std::hash<std::string_view>{}(toString()); }

}  // namespace dirizada::version
