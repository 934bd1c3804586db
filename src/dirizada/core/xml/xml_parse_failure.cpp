/*
 * Keeps the parser's stop position beside the failure message and formats both, with the exception
 * kind, into one line of text.
 */
#include "dirizada/core/xml/xml_parse_failure.h"

namespace dirizada::core::xml {

XmlParseFailure::XmlParseFailure(std::string message, long lineNumber, long columnNumber)
    : Failure(kSaxParseException, std::move(message)), lineNumber_(lineNumber), columnNumber_(columnNumber) {}

std::string XmlParseFailure::text() const {
  // An absent message leaves the text ending in "; ".
  return std::string(kSaxParseException) + "; lineNumber: " + std::to_string(lineNumber_) +
         "; columnNumber: " + std::to_string(columnNumber_) + "; " + message().value_or("");
}

}  // namespace dirizada::core::xml
