/*
 * Shows the parsed tree through the generic node interface and offers the tree parse that yields
 * such a view. xmlParseDom() rewrites entities, builds the tree and wraps its root; further views
 * are made as callers ask for children, and they share the underlying nodes instead of copying
 * them.
 */
#include "dirizada/core/xml/xml_tree_node.h"

#include <optional>

#include "dirizada/core/xml/entities.h"
#include "dirizada/core/xml/sax_parse.h"
#include "dirizada/core/xml/xml_parse_failure.h"
#include "dirizada/core/xml/xml_tree.h"
#include "platform/once.h"

namespace dirizada::core::xml {

XmlTreeNode::XmlTreeNode(std::shared_ptr<const XmlTree> node) : node_(std::move(node)) {}

std::string XmlTreeNode::label() const {
  switch (node_->kind) {
    case XmlTree::Kind::kElement:
      return node_->localName;
    case XmlTree::Kind::kText:
    case XmlTree::Kind::kCdata:
      return "#PCDATA";
    case XmlTree::Kind::kComment:
      return "#REM";
    case XmlTree::Kind::kProcessingInstruction:
      return "#PI";
  }
  return {};
}

std::vector<util::Xml::Attribute> XmlTreeNode::attributes() const {
  // The guard matters for more than speed: the body appends to attributes_, so a second run would
  // list the attributes twice. A prefix without a binding gives an empty namespace.
  platform::callOnce(attributesOnce_, [this] {
    for (const XmlTree::Attribute& attribute : node_->attributes) {
      attributes_.push_back({NamespaceScope::lookup(node_->scope, attribute.prefix).value_or(std::string()),
                             attribute.localName, attribute.value});
    }
  });
  return attributes_;
}

std::vector<std::shared_ptr<const util::Xml::Node>> XmlTreeNode::children() const {
  std::vector<std::shared_ptr<const Node>> views;
  views.reserve(node_->children.size());
  for (const auto& child : node_->children) views.push_back(std::make_shared<XmlTreeNode>(child));
  return views;
}

bool XmlTreeNode::isText() const { return node_->kind == XmlTree::Kind::kText; }

std::string XmlTreeNode::textContent() const { return node_->textContent(); }

bool XmlTreeNode::isElement() const { return node_->kind == XmlTree::Kind::kElement; }

std::string XmlTreeNode::toString() const { return node_->render(); }

util::Either<std::string, std::shared_ptr<const util::Xml::Node>> xmlParseDom(std::string_view text) {
  // Must outlive the parse, which reads through a view of it; without a value the original text is
  // parsed.
  const std::optional<std::string> rewritten = substituteEntities(text);
  try {
    auto root = XmlTree::parse(rewritten ? std::string_view(*rewritten) : text);
    return util::Right(std::shared_ptr<const util::Xml::Node>(std::make_shared<XmlTreeNode>(std::move(root))));
  } catch (const XmlParseFailure& failure) {
    // Rethrows the same exception object. Failures of other types are not caught here and reach
    // the caller whatever the setting.
    if (throwExceptions()) throw;
    std::string message = failure.text();
    // text() already ends with the message, so a message "x" gives a result ending in "; x (x)";
    // an empty one adds no parentheses.
    if (failure.message() && !failure.message()->empty()) message += " (" + *failure.message() + ")";
    return util::Left(std::move(message));
  }
}

}  // namespace dirizada::core::xml
