// Ivy module descriptors, as repositories serve them, and configuration
// mapping texts as their "conf" attributes hold them.

#include "dirizada/core/xml/xml_tree_node.h"
#include "dirizada/ivy/ivy_xml.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = brod::fuzz::textOf(data, size);
  (void)dirizada::ivy::IvyXml::mappings(text);
  const auto root = dirizada::core::xml::xmlParseDom(text);
  if (root.isRight()) (void)dirizada::ivy::IvyXml::project(*root.right());
  return 0;
}
