#include "dirizada/version/latest.h"

#include <functional>

namespace dirizada::version {

std::optional<Latest> Latest::apply(std::string_view text) {
  for (const Latest& latest : {Stable, Release, Integration}) {
    if (text == latest.asString()) return latest;
  }
  return std::nullopt;
}

std::string_view Latest::name() const {
  switch (kind_) {
    case Kind::Stable: return "stable";
    case Kind::Release: return "release";
    case Kind::Integration: return "integration";
  }
  return "stable";
}

std::string Latest::asString() const { return "latest." + std::string(name()); }

std::string_view Latest::toString() const {
  switch (kind_) {
    case Kind::Stable: return "Stable";
    case Kind::Release: return "Release";
    case Kind::Integration: return "Integration";
  }
  return "Stable";
}

std::size_t Latest::hash() const { return std::hash<std::string_view>{}(toString()); }

}  // namespace dirizada::version
