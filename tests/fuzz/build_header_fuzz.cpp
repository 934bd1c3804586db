// The build header: the leading "//|" lines of a build file, then their YAML.

#include "brod/launcher/build_header.h"
#include "brod/yaml/config_reader.h"
#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = brod::fuzz::writeScratchFile("build.brod", brod::fuzz::textOf(data, size));
  brod::fuzz::refusalsAllowed(
      [&] { brod::yaml::readYamlText(brod::launcher::BuildHeader::readBuildHeader(file, "build.brod")); });
  return 0;
}
