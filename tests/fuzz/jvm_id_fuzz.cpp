// JVM ids: any text split into a JVM name and a version, with and without
// defaults, and the version looked up in a small index.

#include "dirizada/jvm/jvm_id.h"
#include "dirizada/jvm/jvm_index.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const dirizada::jvm::JvmIndex index{
      {{"linux", {{"amd64", {{"jdk@temurin", {{"17.0.1", "tgz+u1"}, {"1.8.0", "zip+u2"}, {"21", "tar+u3"}}}}}}}},
      std::string("jdk@")};
  const std::string_view id = brod::fuzz::textOf(data, size);
  for (const auto& defaults : {std::pair<std::optional<std::string>, std::optional<std::string>>{"temurin", "[1,)"},
                               {std::nullopt, std::nullopt}}) {
    auto pair = dirizada::jvm::idToNameVersion(id, defaults.first, defaults.second);
    if (pair) index.lookup(pair->first, pair->second, std::string("linux"), std::string("amd64"));
  }
  return 0;
}
