#pragma once
// The init data's encodings: 32-bit big-endian integers; strings as their
// UTF-8 byte length and bytes (none is -1 alone); arrays and maps as a count
// and their items.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class OutputStream;
}

namespace brod::client {

struct ClientUtil {
  static void writeInt(platform::OutputStream& out, std::int32_t value);
  static void writeString(platform::OutputStream& out, std::optional<std::string_view> value);
  static void writeArgs(const std::vector<std::string>& args, platform::OutputStream& out);
  static void writeMap(const std::map<std::string, std::string>& map, platform::OutputStream& out);

  /// The process properties the daemon should see: all but those whose name
  /// before the first "." is path, line, native, sun, os, java, file, jdk or user.
  static std::map<std::string, std::string> getUserSetProperties();
  /// The same filter over a given set of properties.
  static std::map<std::string, std::string> userSetPropertiesOf(const std::map<std::string, std::string>& properties);
};

}  // namespace brod::client
