#pragma once
// The XML node view through which the metadata readers (POMs, metadata
// listings, Ivy descriptors) see parsed documents, independent of the XML
// library, and the few lookups defined once on top of it.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirizada/util/date_time.h"
#include "dirizada/util/either.h"
#include "platform/once.h"

namespace dirizada::util {

class Xml {
 public:
  struct Attribute {
    std::string namespaceUri;
    /// The name without prefix.
    std::string name;
    std::string value;
  };

  /// One node of a parsed document. Implementations give the six primitive
  /// operations; the attribute lookups are defined here once.
  class Node {
   public:
    virtual ~Node() = default;

    /// For an element its local name; other kinds give a label no element has.
    virtual std::string label() const = 0;
    /// The element's attributes in order; empty for other kinds.
    virtual std::vector<Attribute> attributes() const = 0;
    virtual std::vector<std::shared_ptr<const Node>> children() const = 0;
    virtual bool isText() const = 0;
    virtual std::string textContent() const = 0;
    virtual bool isElement() const = 0;
    /// The node as XML text, for messages that show the offending markup.
    virtual std::string toString() const = 0;

    /// The (name, value) pairs of the attributes in `namespaceUri`, in order.
    std::vector<std::pair<std::string, std::string>> attributesFromNamespace(std::string_view namespaceUri) const;
    /// Name to value, the later of two same-named attributes winning;
    /// computed on first use and kept.
    const std::map<std::string, std::string>& attributesMap() const;
    /// The value, or "Missing attribute " + name.
    Either<std::string, std::string> attribute(const std::string& name) const;

   private:
    mutable platform::OnceFlag attributesMapOnce_;
    mutable std::map<std::string, std::string> attributesMap_;
  };

  /// The text-node extractor.
  struct Text {
    /// The node's text when it is a text node.
    static std::optional<std::string> unapply(const Node& node);
  };

  /// The first text child, unchanged, of the first child labelled `label`;
  /// otherwise description + " not found".
  static Either<std::string, std::string> text(const Node& node, std::string_view label, std::string_view description);
  /// A yyyyMMddHHmmss timestamp of 14 decimal digits (any script), values as read.
  static std::optional<DateTime> parseDateTime(std::string_view text);
};

}  // namespace dirizada::util
