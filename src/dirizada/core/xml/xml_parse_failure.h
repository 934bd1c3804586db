#pragma once
// The failure of an XML parse: malformed text, a refused construct or a
// resource limit, with the position where the parser stopped.

#include <string>

#include "platform/failure.h"

namespace dirizada::core::xml {

inline constexpr std::string_view kSaxParseException = "org.xml.sax.SAXParseException";

class XmlParseFailure : public platform::Failure {
 public:
  XmlParseFailure(std::string message, long lineNumber, long columnNumber);

  long lineNumber() const { return lineNumber_; }
  long columnNumber() const { return columnNumber_; }
  /// The kind, the position and the message:
  /// "org.xml.sax.SAXParseException; lineNumber: 2; columnNumber: 5; <message>".
  std::string text() const;

 private:
  long lineNumber_;
  long columnNumber_;
};

}  // namespace dirizada::core::xml
