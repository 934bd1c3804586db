#pragma once
// Standard Base64 (the RFC 4648 alphabet with "+" and "/").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The bytes in Base64 with "=" padding and no line breaks.
std::string base64Encode(const std::vector<std::uint8_t>& bytes);
/// Decodes Base64 whose padding may be left off; any character outside the
/// alphabet, or a malformed end, raises an IllegalArgumentException.
std::vector<std::uint8_t> base64Decode(std::string_view text);

}  // namespace platform
