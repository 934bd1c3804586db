// Mirror settings: each line as a mirror string, and the whole input as a
// mirror file (ISO 8859-1 properties).

#include "dirizada/params/mirror.h"
#include "dirizada/paths/mirror.h"
#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = brod::fuzz::textOf(data, size);
  for (const std::string& line : brod::fuzz::linesOf(text)) {
    const auto mirror = dirizada::params::Mirror::parse(line);
    if (mirror.isRight()) (void)mirror.right()->toString();
  }
  const auto file = brod::fuzz::writeScratchFile("mirror.properties", text);
  brod::fuzz::refusalsAllowed([&] {
    for (const auto& mirror : dirizada::paths::Mirror::parse(file)) {
      if (mirror.type != "maven" && mirror.type != "tree") __builtin_trap();
    }
  });
  return 0;
}
