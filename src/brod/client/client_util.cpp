/*
 * Encodes integers, strings, lists and maps onto an output stream and selects the process
 * properties to pass on. The encoders nest: lists and maps write a count and then call the string
 * encoder for their items, and lengths and counts pass a range check before the one integer
 * encoder writes them.
 */
#include "brod/client/client_util.h"

#include <array>
#include <limits>
#include <string_view>

#include "platform/byte_stream.h"
#include "platform/failure.h"
#include "platform/properties.h"

namespace brod::client {
namespace {

constexpr std::array<std::string_view, 9> kPlatformFamilies = {"path", "line", "native", "sun", "os",
                                                               "java", "file", "jdk",    "user"};

// Sizes above 2147483647 throw instead of wrapping to a negative number, which could be taken for
// the -1 of an absent string.
std::int32_t checkedLength(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw platform::Failure(platform::kIllegalArgumentException, "too large to send: " + std::to_string(size));
  }
  return static_cast<std::int32_t>(size);
}

}  // namespace

void ClientUtil::writeInt(platform::OutputStream& out, std::int32_t value) {
  // Shifting the unsigned form puts the high byte first: 258 goes out as 0, 0, 1, 2, and -1 as
  // four 0xFF bytes.
  auto bits = static_cast<std::uint32_t>(value);
  const char bytes[4] = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                         static_cast<char>(bits)};
  out.write(bytes, sizeof bytes);
}

void ClientUtil::writeString(platform::OutputStream& out, std::optional<std::string_view> value) {
  // An absent value and an empty one stay distinct: -1 with nothing after it, against a length of
  // 0.
  if (!value) {
    writeInt(out, -1);
    return;
  }
  writeInt(out, checkedLength(value->size()));
  out.write(value->data(), value->size());
}

void ClientUtil::writeArgs(const std::vector<std::string>& args, platform::OutputStream& out) {
  writeInt(out, checkedLength(args.size()));
  for (const auto& arg : args) writeString(out, arg);
}

void ClientUtil::writeMap(const std::map<std::string, std::string>& map, platform::OutputStream& out) {
  writeInt(out, checkedLength(map.size()));
  // Pairs go out in key order, since std::map iterates sorted.
  for (const auto& [key, value] : map) {
    writeString(out, key);
    writeString(out, value);
  }
}

std::map<std::string, std::string> ClientUtil::getUserSetProperties() {
  // Only entries set with -D or by the program; every seeded default lies in
  // one of the filtered families, so this is the filter over all properties.
  return userSetPropertiesOf(platform::Properties::process().userSet());
}

std::map<std::string, std::string> ClientUtil::userSetPropertiesOf(
    const std::map<std::string, std::string>& properties) {
  std::map<std::string, std::string> result;
  for (const auto& [name, value] : properties) {
    // A name of dots only has an empty first part, which is no platform family.
    std::string_view family = std::string_view(name).substr(0, name.find('.'));
    bool platformFamily = false;
    // The whole first part must match: "user.dir" is dropped, "username" is kept. A name without a
    // dot is its own first part, so a plain "java" is dropped too.
    for (auto excluded : kPlatformFamilies) platformFamily = platformFamily || family == excluded;
    if (!platformFamily) result.emplace(name, value);
  }
  return result;
}

}  // namespace brod::client
