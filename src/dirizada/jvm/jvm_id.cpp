/*
 * Splits a JVM id into a name and a version text, filling in whichever half is absent from the
 * defaults given by the caller. An explicit separator wins; without one, the first character
 * decides whether the id is a version or a name. The default JDK name comes from the platform
 * names that JvmChannel detects.
 */
#include "dirizada/jvm/jvm_id.h"

#include "dirizada/jvm/jvm_channel.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace dirizada::jvm {
namespace {

std::optional<std::pair<std::string, std::string>> splitAt(std::string_view id, char separator) {
  std::size_t at = id.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  // The separator belongs to neither half, and later ones stay in the second: "a:b:c" gives "a"
  // and "b:c".
  return std::pair(std::string(id.substr(0, at)), std::string(id.substr(at + 1)));
}

}  // namespace

std::optional<std::pair<std::string, std::string>> idToNameVersion(std::string_view id,
                                                                   const std::optional<std::string>& defaultJdkName,
                                                                   const std::optional<std::string>& defaultVersion) {
  // "@" is tried over the whole id before ":", so "a:b@c" gives "a:b" and "c".
  if (auto split = splitAt(id, '@')) return split;
  if (auto split = splitAt(id, ':')) return split;
  std::size_t position = 0;
  std::optional<char32_t> codePoint = id.empty() ? std::nullopt : platform::decodeCodePoint(id, position);
  if (!codePoint) return std::nullopt;
  // The test is on the first UTF-16 unit, so a letter beyond U+FFFF counts as none.
  char16_t first = platform::utf16UnitsOf(*codePoint).units[0];
  if (defaultJdkName && platform::isDigit(first)) {
    // One trailing "+" is dropped before one is added, which keeps "17+" from becoming "17++".
    std::string_view version = id.ends_with('+') ? id.substr(0, id.size() - 1) : id;
    return std::pair(*defaultJdkName, std::string(version) + "+");
  }
  if (defaultVersion && platform::isLetter(first)) return std::pair(std::string(id), *defaultVersion);
  return std::nullopt;
}

std::string defaultJdkNameFor(std::string_view os, std::string_view architecture) {
  if (os == "darwin" && architecture == "arm64") return "zulu";
  if (os == "windows" && architecture == "arm64") return "liberica";
  return "temurin";
}

std::string defaultJdkName() {
  const PlatformName& os = JvmChannel::currentOs();
  const PlatformName& architecture = JvmChannel::currentArchitecture();
  // Reads the stored names directly instead of through defaultOs, which would throw on an unknown
  // platform.
  if (os.isLeft() || architecture.isLeft()) return "temurin";
  return defaultJdkNameFor(os.right(), architecture.right());
}

}  // namespace dirizada::jvm
