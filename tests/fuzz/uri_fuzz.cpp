// URI references: parsing, the ASCII form, and resolving one line's
// reference against the other's (as redirects resolve a Location).

#include "fuzz/fuzz_input.h"
#include "platform/uri.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = brod::fuzz::textOf(data, size);
  const std::size_t line = text.find('\n');
  const auto base = platform::Uri::tryParse(text.substr(0, line));
  if (!base) return 0;
  base->toAsciiString();
  platform::withoutUserInfo(text.substr(0, line));
  if (line == std::string_view::npos) return 0;
  if (const auto reference = platform::Uri::tryParse(text.substr(line + 1))) base->resolve(*reference).toAsciiString();
  return 0;
}
