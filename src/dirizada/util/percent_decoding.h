#pragma once
// Decoding of "%XX" escapes, as a server or the file: URL handler reads a URL.

#include <string>
#include <string_view>

namespace dirizada::util {

/// The text with each "%" and two hex digits decoded to its byte, so that
/// "%2e%2e" counts as "..". A malformed escape stays as written.
std::string percentDecoded(std::string_view text);

}  // namespace dirizada::util
