#pragma once
// The tree parse of the resolver, which reads metadata listings and Ivy
// descriptors, and its node view: XmlTreeNode shows one node of the
// immutable tree through the readers' Xml::Node interface.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/util/either.h"
#include "dirizada/util/xml.h"
#include "platform/once.h"

namespace dirizada::core::xml {

struct XmlTree;

class XmlTreeNode final : public util::Xml::Node {
 public:
  explicit XmlTreeNode(std::shared_ptr<const XmlTree> node);

  /// An element's local name; "#PCDATA" for text and CDATA, "#REM" for a
  /// comment, "#PI" for a processing instruction.
  std::string label() const override;
  /// (namespace, local name, value) in document order, namespace
  /// declarations excluded; computed on first use and kept.
  std::vector<util::Xml::Attribute> attributes() const override;
  /// A new view per child, in document order.
  std::vector<std::shared_ptr<const Node>> children() const override;
  bool isText() const override;
  std::string textContent() const override;
  bool isElement() const override;
  std::string toString() const override;

 private:
  std::shared_ptr<const XmlTree> node_;
  mutable platform::OnceFlag attributesOnce_;
  mutable std::vector<util::Xml::Attribute> attributes_;
};

/// The root element of `text` after entity rewriting; DOCTYPE declarations
/// are refused. A failure gives its text, "<kind and position> (<message>)",
/// or is raised when throwExceptions() holds.
util::Either<std::string, std::shared_ptr<const util::Xml::Node>> xmlParseDom(std::string_view text);

}  // namespace dirizada::core::xml
