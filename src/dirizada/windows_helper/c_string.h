#pragma once
// Texts as they cross the native helper library's boundary: UTF-8 bytes
// ended by a zero byte.

#include <optional>
#include <string>
#include <string_view>

namespace dirizada::windows_helper {

struct CString {
  /// The UTF-8 bytes of the text followed by one zero byte.
  static std::string toC(std::string_view text);
  /// The bytes without all their trailing zero bytes, decoded as UTF-8
  /// (ill-formed sequences replaced); none for absent bytes.
  static std::optional<std::string> fromC(const std::optional<std::string>& bytes);
};

}  // namespace dirizada::windows_helper
