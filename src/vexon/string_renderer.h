#pragma once
// The JSON writer into an in-memory text.

#include <string>

#include "vexon/base_char_renderer.h"

namespace vexon {

namespace detail {
// Holds the text so that it exists before the writer that fills it.
struct RenderedText {
  std::string text;
};
}  // namespace detail

class StringRenderer : private detail::RenderedText, public BaseCharRenderer {
 public:
  explicit StringRenderer(int indent = -1, bool escapeUnicode = false)
      : BaseCharRenderer(RenderedText::text, indent, escapeUnicode) {}

  /// The text written so far; complete once a top-level value has ended.
  const std::string& text() const { return RenderedText::text; }

  bool operator==(const StringRenderer& other) const {
    return indent() == other.indent() && escapeUnicode() == other.escapeUnicode();
  }
  /// "StringRenderer(<indent>, <escapeUnicode>)".
  std::string toString() const;
};

}  // namespace vexon
