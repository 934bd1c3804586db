// The tree POM reader, and the metadata readers over the same tree.

#include "dirizada/core/xml/xml_tree_node.h"
#include "dirizada/maven/pom.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using dirizada::maven::Pom;
  const auto dom = dirizada::core::xml::xmlParseDom(brod::fuzz::textOf(data, size));
  if (dom.isLeft()) return 0;
  const Pom::Node& root = *dom.right();
  brod::fuzz::refusalsAllowed([&] {
    Pom::project(root);
    Pom::versions(root);
    Pom::snapshotVersioning(root);
  });
  return 0;
}
