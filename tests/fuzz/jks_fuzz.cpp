// JKS trust stores: the entries, then the integrity digest over a password
// when the first byte asks for one.

#include "fuzz/fuzz_input.h"
#include "platform/trust_store_jks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = brod::fuzz::textOf(data, size);
  const bool checked = !text.empty() && (text[0] & 1);
  const std::optional<std::string> password = checked ? std::optional<std::string>("changeit") : std::nullopt;
  brod::fuzz::refusalsAllowed(
      [&] { platform::jksCertificates("fuzz.jks", text.substr(text.empty() ? 0 : 1), password); });
  return 0;
}
