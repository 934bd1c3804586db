// Entity rewriting, which every XML text goes through before parsing.

#include "dirizada/core/xml/entities.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = brod::fuzz::textOf(data, size);
  dirizada::core::xml::substituteEntities(text);
  std::size_t start = 0;
  // The range found is in offsets of the whole text, and the search resumes at its end. The loop
  // finishes only if each match ends beyond its start.
  while (auto found = dirizada::core::xml::entityIdx(text, start)) {
    dirizada::core::xml::Entities::mapFast(text.substr(found->first, found->second - found->first));
    start = found->second;
  }
  return 0;
}
