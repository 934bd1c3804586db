// Ivy module descriptors, as repositories serve them, and configuration
// mapping texts as their "conf" attributes hold them. Every exclusion value
// a descriptor's dependencies get, however much of it is shared with other
// values, answers as the value made afresh from its pairs.

#include "dirizada/core/dependency.h"
#include "dirizada/core/minimized_exclusions.h"
#include "dirizada/core/xml/xml_tree_node.h"
#include "dirizada/ivy/ivy_xml.h"
#include "fuzz/fuzz_input.h"

namespace {

void checkExclusions(const dirizada::core::MinimizedExclusions& exclusions) {
  using dirizada::core::MinimizedExclusions;
  const MinimizedExclusions flat = MinimizedExclusions::apply(exclusions.toSet());
  if (!(flat == exclusions) || !(exclusions == flat) || flat.hash() != exclusions.hash() ||
      flat.toString() != exclusions.toString() || !flat.subsetOf(exclusions) || !exclusions.subsetOf(flat)) {
    __builtin_trap();
  }
  for (const auto& [organization, name] : exclusions.toSet()) {
    if (exclusions.apply(organization, name) != flat.apply(organization, name)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = brod::fuzz::textOf(data, size);
  (void)dirizada::ivy::IvyXml::mappings(text);
  const auto root = dirizada::core::xml::xmlParseDom(text);
  if (!root.isRight()) return 0;
  const auto project = dirizada::ivy::IvyXml::project(*root.right());
  if (!project.isRight()) return 0;
  for (const auto& [variant, dependency] : project.right().dependencies0()) {
    checkExclusions(dependency->minimizedExclusions());
  }
  return 0;
}
