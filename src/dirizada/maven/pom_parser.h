#pragma once
// The event-driven POM reader: it follows the path of the current element
// through the parse events, down the handler table's tree, and lets the row
// for that path (or, failing that, the row for any name at that depth)
// write into its state. One reader serves one document on one thread; the
// caller reads `state().project()` once the parse is over.

#include <string>
#include <string_view>
#include <vector>

#include "dirizada/maven/pom_handler.h"
#include "dirizada/maven/pom_handler_table.h"
#include "dirizada/maven/pom_parser_state.h"
#include "dirizada/util/sax_handler.h"

namespace dirizada::maven {

class PomParser final : public util::SaxHandler {
 public:
  using State = PomParserState;

  PomParser();

  void startElement(std::string_view name) override;
  /// Collected only while the innermost element's row takes text.
  void characters(std::string_view text) override;
  /// The name is not used: the end closes whatever the last start opened.
  void endElement(std::string_view name) override;

  State& state() { return state_; }
  const State& state() const { return state_; }

 private:
  struct OpenElement {
    /// Null below every row's path.
    const PomPathNode* node;
    /// Null where no row applies.
    const PomHandler* handler;
  };

  State state_;
  /// One entry per open element, innermost last.
  std::vector<OpenElement> open_;
  std::string b_;
};

}  // namespace dirizada::maven
