// The small text parsers: numbers, UTF-8 and UTF-16, lines, Base64, file
// URIs, start-up arguments and regular expressions, all fed the same input.

#include <cstdlib>
#include <optional>
#include <string>

#include "brod/api/json_formatters.h"
#include "fuzz/fuzz_input.h"
#include "platform/base64.h"
#include "platform/file_uri.h"
#include "platform/properties.h"
#include "platform/startup.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = brod::fuzz::textOf(data, size);
  platform::parseInt(text);
  platform::decodeInteger(text, INT64_MIN, INT64_MAX);
  platform::decodeInteger(text, INT32_MIN, INT32_MAX);
  platform::utf16Length(text);
  const std::string replaced = platform::decodeUtf8Replacing(text);
  platform::fromUtf16(platform::toUtf16(replaced));
  // The replacing decoder gives well-formed text, and well-formed text back as it was.
  const std::optional<std::string> valid = platform::decodeUtf8Strict(text);
  if (!platform::decodeUtf8Strict(replaced) || (valid && replaced != *valid)) std::abort();
  platform::escapeForMessage(text);
  platform::split(text, ':');
  platform::readLines(text);
  platform::trim(text);
  brod::fuzz::refusalsAllowed([&] { platform::base64Decode(text); });
  brod::fuzz::refusalsAllowed([&] { platform::fsPathFromFileUri(text); });
  brod::fuzz::refusalsAllowed([&] { brod::api::CompiledPattern::compile(std::string(text)); });
  static platform::Properties store;
  platform::filterStartupArguments(brod::fuzz::linesOf(text), store);
  return 0;
}
