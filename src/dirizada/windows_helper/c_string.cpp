/*
 * Adds the terminating zero byte for native code, and strips trailing zero bytes before decoding
 * what comes back.
 */
#include "dirizada/windows_helper/c_string.h"

#include "platform/text.h"

namespace dirizada::windows_helper {

std::string CString::toC(std::string_view text) {
  std::string bytes(text);
  bytes.push_back('\0');
  return bytes;
}

std::optional<std::string> CString::fromC(const std::optional<std::string>& bytes) {
  if (!bytes) return std::nullopt;
  // Bytes that are all zero end as an empty text, not as none.
  std::string_view view(*bytes);
  while (!view.empty() && view.back() == '\0') view.remove_suffix(1);
  return platform::decodeUtf8Replacing(view);
}

}  // namespace dirizada::windows_helper
