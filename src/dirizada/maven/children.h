#pragma once
// Child lookups shared by the tree readers: labels compare exactly, the first
// child with a label wins, and repeated children keep document order.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/util/xml.h"

namespace dirizada::maven {

using NodePtr = std::shared_ptr<const util::Xml::Node>;

/// The first child labelled `label`, none without one.
NodePtr firstChild(const util::Xml::Node& node, std::string_view label);
/// Every child labelled `label`, in document order.
std::vector<NodePtr> childrenLabelled(const util::Xml::Node& node, std::string_view label);
/// The children labelled `label` of the first `path` child (each a label), empty when any step is missing.
std::vector<NodePtr> childrenUnder(const util::Xml::Node& node, std::initializer_list<std::string_view> path,
                                   std::string_view label);
/// The element children of `node`, in document order.
std::vector<NodePtr> elementChildren(const util::Xml::Node& node);
/// The child text of `label`, none when the lookup fails.
std::optional<std::string> childText(const util::Xml::Node& node, std::string_view label);
/// True for a child text of exactly "true", false for exactly "false", otherwise none.
std::optional<bool> childFlag(const util::Xml::Node& node, std::string_view label);

}  // namespace dirizada::maven
