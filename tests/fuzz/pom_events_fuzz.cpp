// The event-driven POM reader, the one resolution uses.

#include "dirizada/core/xml/sax_parse.h"
#include "dirizada/maven/pom_parser.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dirizada::maven::PomParser parser;
  brod::fuzz::refusalsAllowed([&] {
    dirizada::core::xml::xmlParseSax(brod::fuzz::textOf(data, size), parser);
    parser.state().project();
  });
  return 0;
}
