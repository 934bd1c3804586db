/*
 * Reads attributes, child text and timestamps from nodes through the virtual operations of Node.
 * attribute looks names up in the map that attributesMap builds once per node, while text walks
 * two levels of children and uses Text::unapply to pick out text nodes. Absence comes back as a
 * Left message or an empty optional.
 */
#include "dirizada/util/xml.h"

#include "platform/once.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace dirizada::util {

std::vector<std::pair<std::string, std::string>> Xml::Node::attributesFromNamespace(
    std::string_view namespaceUri) const {
  std::vector<std::pair<std::string, std::string>> found;
  for (Attribute& attribute : attributes()) {
    if (attribute.namespaceUri == namespaceUri)
      found.emplace_back(std::move(attribute.name), std::move(attribute.value));
  }
  return found;
}

const std::map<std::string, std::string>& Xml::Node::attributesMap() const {
  platform::callOnce(attributesMapOnce_, [this] {
    // Keys carry no namespace, so a:id and b:id share the entry "id". The moves are fine because
    // attributes() returns a fresh vector.
    for (Attribute& attribute : attributes()) attributesMap_[std::move(attribute.name)] = std::move(attribute.value);
  });
  return attributesMap_;
}

Either<std::string, std::string> Xml::Node::attribute(const std::string& name) const {
  const auto& map = attributesMap();
  if (auto found = map.find(name); found != map.end()) return Right(found->second);
  return Left("Missing attribute " + name);
}

std::optional<std::string> Xml::Text::unapply(const Node& node) {
  if (!node.isText()) return std::nullopt;
  return node.textContent();
}

Either<std::string, std::string> Xml::text(const Node& node, std::string_view label, std::string_view description) {
  for (const auto& child : node.children()) {
    if (child->label() != label) continue;
    for (const auto& grandChild : child->children()) {
      if (std::optional<std::string> text = Text::unapply(*grandChild)) return Right(std::move(*text));
    }
    // Only the first matching child counts: with <v/><v>1</v> the result is "not found".
    break;
  }
  return Left(std::string(description) + " not found");
}

std::optional<DateTime> Xml::parseDateTime(std::string_view text) {
  if (!platform::decodeUtf8Strict(text)) return std::nullopt;
  const std::u16string units = platform::toUtf16(text);
  if (units.size() != 14) return std::nullopt;
  for (char16_t unit : units) {
    if (!platform::isDigit(unit)) return std::nullopt;
  }
  // Accumulates decimal digits: "2024" goes 2, 20, 202, 2024. The length and digit checks above
  // must come first, since nothing is checked here.
  auto number = [&](std::size_t from, std::size_t length) {
    std::int32_t value = 0;
    for (std::size_t i = from; i < from + length; ++i) value = value * 10 + platform::digitValue(units[i]);
    return value;
  };
  return DateTime{number(0, 4), number(4, 2), number(6, 2), number(8, 2), number(10, 2), number(12, 2)};
}

}  // namespace dirizada::util
