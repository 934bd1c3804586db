// The YAML reader: any text, read into the launcher's value tree.

#include "brod/launcher/yaml/config_reader.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const brod::launcher::yaml::YamlReadResult result =
      brod::launcher::yaml::readYamlText(brod::fuzz::textOf(data, size));
  if (result.error == brod::launcher::yaml::YamlReadResult::Error::None) result.root.toString();
  return 0;
}
