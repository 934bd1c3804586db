/*
 * Tests names byte by byte and words the refusals. A check gives an empty optional for an
 * acceptable text and a short reason otherwise. moduleRefusal applies the checks to organisation,
 * name and version in that order and wraps the first reason with refusedName. Names are refused as
 * they stand, not repaired.
 */
#include "dirizada/maven/maven_names.h"

#include "platform/text.h"

namespace dirizada::maven {
namespace {

std::optional<std::string> characterRefusal(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and pass for a control character
    // below, refusing every non-ASCII name.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '/' || byte == '\\') return "it holds a path separator";
    if (byte == '?' || byte == '#') return "it holds \"" + std::string(1, static_cast<char>(byte)) + "\"";
    if (byte < 0x20 || byte == 0x7F) return "it holds a control character";
    // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // The upper bound alone is enough, as a valid byte after 0xC2 is at least 0x80; 0xC2 0xA9
      // passes.
      return "it holds a control character";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> segmentRefusal(std::string_view text) {
  if (text == "." || text == "..") return "it is a dot segment";
  return characterRefusal(text);
}

std::optional<std::string> organizationRefusal(std::string_view text) { return characterRefusal(text); }

std::string refusedName(std::string_view what, std::string_view value, const core::Module& module,
                        std::string_view reason) {
  // The refused value may hold the very control character it is refused for, so it is escaped
  // before it enters a message.
  return "Refused " + std::string(what) + " \"" + platform::escapeForMessage(value) + "\" of " +
         platform::escapeForMessage(module.repr()) + ": " + std::string(reason);
}

std::optional<std::string> moduleRefusal(const core::Module& module, std::optional<std::string_view> version) {
  if (auto reason = organizationRefusal(module.organization().value())) {
    return refusedName("organisation", module.organization().value(), module, *reason);
  }
  if (auto reason = segmentRefusal(module.name().value())) {
    return refusedName("module name", module.name().value(), module, *reason);
  }
  if (version) {
    if (auto reason = segmentRefusal(*version)) return refusedName("version", *version, module, *reason);
  }
  return std::nullopt;
}

}  // namespace dirizada::maven
