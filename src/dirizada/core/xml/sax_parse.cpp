#include "dirizada/core/xml/sax_parse.h"

#include <optional>
#include <string>

#include "dirizada/core/xml/entities.h"
#include "dirizada/core/xml/expat_reader.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace dirizada::core::xml {
namespace {

// Forwards element and text events; attributes and everything else are dropped.
class XmlHandler final : public ExpatReader {
 public:
  explicit XmlHandler(util::SaxHandler& handler) : handler_(handler) {}

  void startElement(std::string_view name, const Attributes&) override { handler_.startElement(name); }
  void endElement(std::string_view name) override { handler_.endElement(name); }
  void characters(std::string_view text) override { handler_.characters(text); }

 private:
  util::SaxHandler& handler_;
};

}  // namespace

util::SaxHandler& xmlParseSax(std::string_view text, util::SaxHandler& handler) {
  const std::optional<std::string> rewritten = substituteEntities(text);
  XmlHandler adapter(handler);
  // The licence comment most POMs open with, and the attributes no handler
  // reads, are not copied out for nothing.
  parseWithExpat(rewritten ? std::string_view(*rewritten) : text, adapter,
                 ExpatOptions{.refuseDoctype = false, .markup = false, .attributes = false});
  return handler;
}

bool throwExceptions() {
  // No non-ASCII character folds onto the letters of "true", so an ASCII
  // comparison is the same as a full case-insensitive one.
  static const bool kThrow = [] {
    const std::optional<std::string> value = platform::Properties::process().get("dirizada.core.throw-exceptions");
    return value && platform::equalsIgnoringAsciiCase(*value, "true");
  }();
  return kThrow;
}

}  // namespace dirizada::core::xml
