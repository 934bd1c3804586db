#pragma once
// The receiver of an event-driven XML parse: element starts and ends with the
// names as written, and character data in document order.

#include <string_view>

namespace dirizada::util {

class SaxHandler {
 public:
  virtual ~SaxHandler() = default;
  virtual void startElement(std::string_view name) = 0;
  /// One piece of character data (UTF-8); one run of text may arrive in
  /// several calls, which the receiver joins.
  virtual void characters(std::string_view text) = 0;
  virtual void endElement(std::string_view name) = 0;
};

}  // namespace dirizada::util
