// The build header: the leading "//|" lines of a build file, then their YAML.

#include "brod/constants/util.h"
#include "brod/launcher/yaml/config_reader.h"
#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = brod::fuzz::writeScratchFile("build.brod", brod::fuzz::textOf(data, size));
  brod::fuzz::refusalsAllowed(
      [&] { brod::launcher::yaml::readYamlText(brod::constants::Util::readBuildHeader(file, "build.brod")); });
  return 0;
}
