/*
 * Small searches over the direct children of an XML node, which the larger readers combine. None
 * of them descends on its own; childrenUnder goes deeper by repeating firstChild for each step.
 * Absence is an ordinary result, given as null, an empty list or none.
 */
#include "dirizada/maven/children.h"

namespace dirizada::maven {

NodePtr firstChild(const util::Xml::Node& node, std::string_view label) {
  for (const NodePtr& child : node.children()) {
    if (child->label() == label) return child;
  }
  return nullptr;
}

std::vector<NodePtr> childrenLabelled(const util::Xml::Node& node, std::string_view label) {
  std::vector<NodePtr> result;
  for (const NodePtr& child : node.children()) {
    if (child->label() == label) result.push_back(child);
  }
  return result;
}

std::vector<NodePtr> childrenUnder(const util::Xml::Node& node, std::initializer_list<std::string_view> path,
                                   std::string_view label) {
  // `holder` owns the node `current` points at, so the two must advance together.
  const util::Xml::Node* current = &node;
  NodePtr holder;
  for (std::string_view step : path) {
    // Only the first match is followed, without backtracking: with two "dependencies" blocks, the
    // second is not searched.
    holder = firstChild(*current, step);
    if (!holder) return {};
    current = holder.get();
  }
  return childrenLabelled(*current, label);
}

std::vector<NodePtr> elementChildren(const util::Xml::Node& node) {
  std::vector<NodePtr> result;
  for (const NodePtr& child : node.children()) {
    if (child->isElement()) result.push_back(child);
  }
  return result;
}

std::optional<std::string> childText(const util::Xml::Node& node, std::string_view label) {
  auto text = util::Xml::text(node, label, "");
  if (text.isLeft()) return std::nullopt;
  return text.right();
}

std::optional<bool> childFlag(const util::Xml::Node& node, std::string_view label) {
  std::optional<std::string> text = childText(node, label);
  // A missing text equals neither literal and so falls through to none, as does "TRUE".
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

}  // namespace dirizada::maven
