#pragma once
// The attribute lookup the descriptor reader's two halves share.

#include <optional>
#include <string>

#include "dirizada/util/xml.h"

namespace dirizada::ivy {

/// The value of the attribute with this local name, whatever its namespace.
inline std::optional<std::string> attributeOpt(const util::Xml::Node& node, const std::string& name) {
  const auto& attributes = node.attributesMap();
  if (const auto found = attributes.find(name); found != attributes.end()) return found->second;
  return std::nullopt;
}

}  // namespace dirizada::ivy
