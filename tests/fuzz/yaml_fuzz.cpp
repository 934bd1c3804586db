// The YAML reader: any text, read into the launcher's value tree.

#include "brod/yaml/config_reader.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const brod::yaml::YamlReadResult result = brod::yaml::readYamlText(brod::fuzz::textOf(data, size));
  if (result.error == brod::yaml::YamlReadResult::Error::None) result.root.toString();
  return 0;
}
