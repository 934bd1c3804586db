#pragma once
// One expat parse of a whole in-memory text with the resolver's safety
// settings, for both the event-driven and the tree parse: the text is read
// as UTF-8 whatever its declaration says, no external entity, external DTD
// subset or other resource is ever loaded, entity expansion is bounded by
// expat's amplification limit, and element nesting is bounded. Exceptions
// thrown by the events never cross expat's frames: the parse is stopped and
// the exception is rethrown once expat has returned.

#include <string_view>
#include <utility>
#include <vector>

namespace dirizada::core::xml {

inline constexpr int kMaxElementDepth = 1000;

/// The events of one parse; every event is ignored unless overridden.
class ExpatReader {
 public:
  using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

  virtual ~ExpatReader() = default;
  /// The name as written, and the attributes in document order.
  virtual void startElement(std::string_view /*name*/, const Attributes& /*attributes*/) {}
  virtual void endElement(std::string_view /*name*/) {}
  virtual void characters(std::string_view /*text*/) {}
  virtual void comment(std::string_view /*text*/) {}
  virtual void processingInstruction(std::string_view /*target*/, std::string_view /*data*/) {}
  virtual void startCdata() {}
  virtual void endCdata() {}
};

struct ExpatOptions {
  /// Fail on any DOCTYPE declaration instead of reading its internal subset.
  bool refuseDoctype = false;
  /// Report comments, processing instructions and where CDATA sections start
  /// and end (their text is reported either way). Unreported, expat does not
  /// copy them out; they are checked as strictly.
  bool markup = true;
  /// Collect each element's attributes for its start event; uncollected,
  /// every start reports none.
  bool attributes = true;
};

/// Parses `text`, reporting to `reader`; throws XmlParseFailure for a
/// malformed or refused document and rethrows what the reader threw.
void parseWithExpat(std::string_view text, ExpatReader& reader, ExpatOptions options);

}  // namespace dirizada::core::xml
