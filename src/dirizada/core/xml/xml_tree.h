#pragma once
// The immutable XML tree built from parser events: elements (with prefixed
// names, attributes and namespace scopes), text runs, CDATA sections,
// comments and processing instructions. Subtrees are shared, never changed.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dirizada::core::xml {

inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

/// The namespace declarations of one element, linked to those of its ancestors.
struct NamespaceScope {
  struct Binding {
    /// Empty for the default namespace ("xmlns").
    std::string prefix;
    std::string uri;
  };
  std::vector<Binding> bindings;
  std::shared_ptr<const NamespaceScope> parent;

  /// The nearest binding of `prefix` ("xml" is always bound); none when unbound.
  static std::optional<std::string> lookup(const std::shared_ptr<const NamespaceScope>& scope, std::string_view prefix);
  /// Every binding in scope, the nearest of each prefix, innermost first.
  static std::vector<Binding> visible(const std::shared_ptr<const NamespaceScope>& scope);
};

struct XmlTree {
  enum class Kind { kElement, kText, kCdata, kComment, kProcessingInstruction };

  struct Attribute {
    std::string prefix;
    std::string localName;
    std::string value;
  };

  Kind kind = Kind::kText;
  /// Element: prefix and local name (split at the first ":").
  std::string prefix;
  std::string localName;
  std::vector<Attribute> attributes;
  /// Element: the scope its attributes and children see.
  std::shared_ptr<const NamespaceScope> scope;
  /// Element: its own declarations start this scope, otherwise it is the parent's.
  bool declaresNamespaces = false;
  std::vector<std::shared_ptr<const XmlTree>> children;
  /// Text, CDATA and comment content; a processing instruction's data.
  std::string text;
  /// A processing instruction's target.
  std::string target;

  /// All text and CDATA content below this node, in document order.
  std::string textContent() const;
  /// The node as XML text; an element declares every binding in its scope.
  std::string render() const;

  /// The root element of `text`; throws XmlParseFailure. Refuses DOCTYPE.
  static std::shared_ptr<const XmlTree> parse(std::string_view text);
};

}  // namespace dirizada::core::xml
