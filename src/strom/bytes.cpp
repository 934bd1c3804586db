/*
 * Decodes and hashes a byte block through a shared text view of its storage.
 */
#include "strom/bytes.h"

#include <functional>
#include <string_view>

#include "platform/text.h"

namespace strom {
namespace {

// The view borrows the array without copying, so it must not outlive it.
std::string_view asText(const std::vector<std::uint8_t>& array) {
  return {reinterpret_cast<const char*>(array.data()), array.size()};
}

}  // namespace

std::string Bytes::toString() const { return platform::decodeUtf8Replacing(asText(array_)); }

std::size_t Bytes::hashCode() const { return std::hash<std::string_view>{}(asText(array_)); }

}  // namespace strom
