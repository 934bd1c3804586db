// The JVM index: any document read in its full and its short form, looked up
// by a few names and versions, and any text as a descriptor.

#include "dirizada/jvm/jvm_index.h"
#include "fuzz/fuzz_input.h"

namespace {

void lookUp(const dirizada::util::Either<std::exception_ptr, dirizada::jvm::JvmIndex>& index) {
  if (index.isLeft()) return;
  for (const char* version : {"17", "1", "latest.stable", "[1,)", "8+"}) {
    index.right().lookup("temurin", version, std::string("linux"), std::string("amd64"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  lookUp(dirizada::jvm::JvmIndex::fromBytes(input));
  lookUp(dirizada::jvm::JvmIndex::shortIndexFromBytes(input, "linux", "amd64"));
  dirizada::jvm::JvmIndex::parseDescriptor(brod::fuzz::textOf(data, size));
  return 0;
}
