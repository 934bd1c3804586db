// The XML layer: the tree parse and its node view, rendered back to text.

#include "dirizada/core/xml/xml_tree.h"
#include "dirizada/core/xml/xml_tree_node.h"
#include "fuzz/fuzz_input.h"

namespace {

void walk(const dirizada::util::Xml::Node& node, int depth) {
  node.label();
  node.attributes();
  node.textContent();
  if (depth < 64) {
    for (const auto& child : node.children()) walk(*child, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = brod::fuzz::textOf(data, size);
  brod::fuzz::refusalsAllowed([&] { dirizada::core::xml::XmlTree::parse(text)->render(); });
  const auto dom = dirizada::core::xml::xmlParseDom(text);
  if (dom.isRight()) walk(*dom.right(), 0);
  return 0;
}
