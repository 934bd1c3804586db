/*
 * Turns XML text into a tree of shared nodes, and such nodes back into text. parse() hands a
 * TreeBuilder to the expat reader; its callbacks keep a stack of open elements, attach each new
 * node to the top of that stack and leave the root behind. Namespace declarations go into scopes
 * linked from element to ancestor, so an element without declarations shares its parent's scope.
 * Lookup and rendering follow those links outwards, which lets a subtree be rendered alone with
 * its inherited prefixes still declared.
 */
#include "dirizada/core/xml/xml_tree.h"

#include <set>

#include "dirizada/core/xml/expat_reader.h"

namespace dirizada::core::xml {
namespace {

// Splits at the first colon: "m:a" gives "m" and "a", "a" gives an empty prefix and "a", and
// "m:a:b" keeps "a:b" as the local name.
std::pair<std::string, std::string> splitQualifiedName(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {std::string(), std::string(name)};
  return {std::string(name.substr(0, colon)), std::string(name.substr(colon + 1))};
}

// Builds the tree from expat's events. Open elements are mutable until their
// end tag; adjacent character data joins into one text node.
class TreeBuilder final : public ExpatReader {
 public:
  std::shared_ptr<const XmlTree> root() const { return root_; }

  void startElement(std::string_view name, const Attributes& attributes) override {
    closeText();
    auto element = std::make_shared<XmlTree>();
    element->kind = XmlTree::Kind::kElement;
    std::tie(element->prefix, element->localName) = splitQualifiedName(name);
    auto scope = std::make_shared<NamespaceScope>();
    for (const auto& [attributeName, value] : attributes) {
      if (attributeName == "xmlns") {
        scope->bindings.push_back({std::string(), std::string(value)});
      } else if (attributeName.starts_with("xmlns:")) {
        scope->bindings.push_back({std::string(attributeName.substr(6)), std::string(value)});
      } else {
        auto [prefix, localName] = splitQualifiedName(attributeName);
        element->attributes.push_back({std::move(prefix), std::move(localName), std::string(value)});
      }
    }
    // Read before the new element is pushed, while the top of the stack is still its parent; the
    // root has no outer scope.
    const std::shared_ptr<const NamespaceScope> outer = open_.empty() ? nullptr : open_.back()->scope;
    element->declaresNamespaces = !scope->bindings.empty();
    if (element->declaresNamespaces) {
      scope->parent = outer;
      element->scope = std::move(scope);
    } else {
      element->scope = outer;
    }
    // Must come before the push: append() attaches to the top of the stack, which would otherwise
    // be the element itself.
    append(element);
    open_.push_back(std::move(element));
  }

  void endElement(std::string_view) override {
    closeText();
    // The finished element stays alive through its parent or root_; the stack gives up the handle
    // that let children be added.
    open_.pop_back();
  }

  void characters(std::string_view text) override {
    if (open_.empty()) return;
    if (inCdata_) {
      cdata_ += text;
      return;
    }
    if (!text_) {
      text_ = std::make_shared<XmlTree>();
      text_->kind = XmlTree::Kind::kText;
      // The node enters the tree while still empty. text_ keeps a mutable handle to it, because
      // expat may deliver one run in several calls and the later pieces must extend the same
      // child.
      append(text_);
    }
    text_->text += text;
  }

  void comment(std::string_view text) override {
    if (open_.empty()) return;
    closeText();
    auto node = std::make_shared<XmlTree>();
    node->kind = XmlTree::Kind::kComment;
    node->text = text;
    append(std::move(node));
  }

  void processingInstruction(std::string_view target, std::string_view data) override {
    if (open_.empty()) return;
    closeText();
    auto node = std::make_shared<XmlTree>();
    node->kind = XmlTree::Kind::kProcessingInstruction;
    node->target = target;
    node->text = data;
    append(std::move(node));
  }

  void startCdata() override {
    // Text "a", a CDATA section "b" and text "c" become three children: the run is closed here,
    // and text_ stays unset until character data arrives after the section.
    closeText();
    inCdata_ = true;
    cdata_.clear();
  }

  void endCdata() override {
    inCdata_ = false;
    if (open_.empty()) return;
    auto node = std::make_shared<XmlTree>();
    node->kind = XmlTree::Kind::kCdata;
    node->text = std::move(cdata_);
    append(std::move(node));
  }

 private:
  void append(std::shared_ptr<XmlTree> node) {
    // An empty stack means the node is the root element, since the other callbacks add nothing
    // when no element is open.
    if (open_.empty()) {
      root_ = std::move(node);
    } else {
      open_.back()->children.push_back(std::move(node));
    }
  }
  void closeText() { text_.reset(); }

  std::shared_ptr<const XmlTree> root_;
  std::vector<std::shared_ptr<XmlTree>> open_;
  std::shared_ptr<XmlTree> text_;
  bool inCdata_ = false;
  std::string cdata_;
};

void appendEscaped(std::string& out, std::string_view text, bool inAttribute) {
  for (char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        if (inAttribute) {
          out += "&quot;";
          break;
        }
        // A double quote needs escaping only where it would end the quoted attribute value; in
        // text it is copied unchanged.
        [[fallthrough]];
      default:
        out += ch;
    }
  }
}

std::string qualifiedName(const std::string& prefix, const std::string& localName) {
  return prefix.empty() ? localName : prefix + ":" + localName;
}

void renderInto(std::string& out, const XmlTree& node, bool outermost) {
  switch (node.kind) {
    case XmlTree::Kind::kText:
      appendEscaped(out, node.text, false);
      return;
    case XmlTree::Kind::kCdata:
      out += "<![CDATA[" + node.text + "]]>";
      return;
    case XmlTree::Kind::kComment:
      out += "<!--" + node.text + "-->";
      return;
    case XmlTree::Kind::kProcessingInstruction:
      out += "<?" + node.target + (node.text.empty() ? "" : " " + node.text) + "?>";
      return;
    case XmlTree::Kind::kElement:
      break;
  }
  const std::string name = qualifiedName(node.prefix, node.localName);
  out += "<" + name;
  std::vector<NamespaceScope::Binding> declared;
  // The outermost element declares everything in scope, nested ones just their own bindings. If a
  // parent binds "m" to "u" and its child m:b is rendered alone, the child carries xmlns:m="u";
  // rendered within the parent, it does not repeat the declaration.
  if (outermost) {
    declared = NamespaceScope::visible(node.scope);
  } else if (node.declaresNamespaces) {
    declared = node.scope->bindings;
  }
  for (const auto& binding : declared) {
    out += binding.prefix.empty() ? " xmlns=\"" : " xmlns:" + binding.prefix + "=\"";
    appendEscaped(out, binding.uri, true);
    out += '"';
  }
  for (const auto& attribute : node.attributes) {
    out += ' ';
    out += qualifiedName(attribute.prefix, attribute.localName);
    out += "=\"";
    appendEscaped(out, attribute.value, true);
    out += '"';
  }
  if (node.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const auto& child : node.children) renderInto(out, *child, false);
  out += "</" + name + ">";
}

void collectText(std::string& out, const XmlTree& node) {
  switch (node.kind) {
    case XmlTree::Kind::kText:
    case XmlTree::Kind::kCdata:
      out += node.text;
      return;
    case XmlTree::Kind::kElement:
      for (const auto& child : node.children) collectText(out, *child);
      return;
    default:
      return;
  }
}

}  // namespace

std::optional<std::string> NamespaceScope::lookup(const std::shared_ptr<const NamespaceScope>& scope,
                                                  std::string_view prefix) {
  for (const NamespaceScope* at = scope.get(); at; at = at->parent.get()) {
    for (auto binding = at->bindings.rbegin(); binding != at->bindings.rend(); ++binding) {
      if (binding->prefix == prefix) return binding->uri;
    }
  }
  // Tried after the walk, so a binding of "xml" found in the scopes takes precedence.
  if (prefix == "xml") return std::string(kXmlNamespace);
  return std::nullopt;
}

std::vector<NamespaceScope::Binding> NamespaceScope::visible(const std::shared_ptr<const NamespaceScope>& scope) {
  std::vector<Binding> found;
  std::set<std::string> seen;
  for (const NamespaceScope* at = scope.get(); at; at = at->parent.get()) {
    for (auto binding = at->bindings.rbegin(); binding != at->bindings.rend(); ++binding) {
      // The walk goes outwards, so the first binding met for a prefix is the one in force. With
      // p=u2 inside and p=u1, q=u3 outside, the result is p=u2, q=u3.
      if (seen.insert(binding->prefix).second) found.push_back(*binding);
    }
  }
  return found;
}

std::string XmlTree::textContent() const {
  std::string out;
  collectText(out, *this);
  return out;
}

std::string XmlTree::render() const {
  std::string out;
  renderInto(out, *this, true);
  return out;
}

std::shared_ptr<const XmlTree> XmlTree::parse(std::string_view text) {
  TreeBuilder builder;
  // The nodes hold their own copies of the strings, so the tree does not depend on the text after
  // this returns.
  parseWithExpat(text, builder, ExpatOptions{.refuseDoctype = true});
  return builder.root();
}

}  // namespace dirizada::core::xml
