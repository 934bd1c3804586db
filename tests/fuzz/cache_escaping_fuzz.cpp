// The quoted literals of the launcher's cache files: any text read as a
// literal, and any text written as one must read back unchanged.

#include <cstdlib>

#include "brod/launcher/escaping.h"
#include "fuzz/fuzz_input.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using brod::launcher::Escaping;
  const std::string_view text = brod::fuzz::textOf(data, size);
  brod::fuzz::refusalsAllowed([&] { Escaping::unliteralize(text); });
  // Only well-formed text without surrogates survives the UTF-16 round trip.
  if (const std::optional<std::string> valid = platform::decodeUtf8Strict(text)) {
    for (bool escapeUnicode : {false, true}) {
      if (Escaping::unliteralize(Escaping::literalize(*valid, escapeUnicode)) != *valid) std::abort();
    }
  }
  return 0;
}
