/*
 * Text work behind positions and failure messages. One scan finds where lines start, another
 * quotes input text, and the last two functions turn message lists into readable expectations.
 * Rendering forces the lazy texts, whereas joining two non-empty lists only wraps them in a new
 * lazy item, so nothing is rendered until a message is needed.
 */
#include "dirizada/core/shaded/quickfold/internal/util.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"

namespace dirizada::core::shaded::quickfold::internal {
namespace {

void appendUnitEscape(std::string& out, char16_t unit) {
  // A 16-bit unit needs at most four hex digits, so backslash, 'u', the digits and the terminator
  // take 7 of the 8 bytes.
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
  out += escape;
}

}  // namespace

std::vector<std::int32_t> Util::lineNumberLookup(std::u16string_view text) {
  enum class Previous { kNone, kCr, kLf, kPair };
  std::vector<std::int32_t> starts{0};
  Previous previous = Previous::kNone;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // The second half of a pair starts no line. Marking it kPair keeps a third line-end unit from
    // joining the same pair: CR LF CR gives the starts 0, 2 and 3.
    if ((unit == u'\r' && previous == Previous::kLf) || (unit == u'\n' && previous == Previous::kCr)) {
      previous = Previous::kPair;
      continue;
    }
    // A start is added only once the unit after a line end is seen, so "a\r\nb" gives 0 and 3, not
    // 2.
    if (previous != Previous::kNone) starts.push_back(static_cast<std::int32_t>(i));
    previous = unit == u'\r' ? Previous::kCr : unit == u'\n' ? Previous::kLf : Previous::kNone;
  }
  if (previous != Previous::kNone) starts.push_back(static_cast<std::int32_t>(text.size()));
  return starts;
}

std::string Util::literalize(std::string_view text, bool unicode) {
  const std::u16string units = platform::toUtf16(text);
  std::string out = "\"";
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    switch (unit) {
      case u'\b':
        out += "\\b";
        continue;
      case u'\t':
        out += "\\t";
        continue;
      case u'\n':
        out += "\\n";
        continue;
      case u'\f':
        out += "\\f";
        continue;
      case u'\r':
        out += "\\r";
        continue;
      case u'"':
        out += "\\\"";
        continue;
      case u'\\':
        out += "\\\\";
        continue;
      default:
        break;
    }
    if (unit < 0x20 || (unicode && unit >= 0x7F)) {
      appendUnitEscape(out, unit);
    } else if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else {
      // Unescaped: copy the whole code point (both halves of a surrogate pair).
      const bool pair =
          unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
      out += platform::fromUtf16(std::u16string_view(units).substr(i, pair ? 2 : 1));
      if (pair) ++i;
    }
  }
  out += '"';
  return out;
}

std::string Util::parenthize(const std::vector<Msgs::Item>& items) {
  std::vector<std::string> texts;
  // Items are stored newest first, so walking backwards gives the oldest first. Duplicates are
  // judged by text, not identity, and keep their oldest place: stored b, a, b renders as "(b |
  // a)".
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    const std::string& text = (*item)->force();
    if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
  }
  if (texts.size() == 1) return texts.front();
  std::string out = "(";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i == 0 ? "" : " | ") + texts[i];
  return out + ")";
}

Msgs Util::joinBinOp(const Msgs& left, const Msgs& right) {
  if (left.isEmpty()) return right;
  if (right.isEmpty()) return left;
  // Both lists are captured by value, so the item can be rendered after the arguments are gone. A
  // side with several texts keeps its brackets, as in "(a | b) ~ c".
  return Msgs::fromFunction([left, right] { return left.render() + " ~ " + right.render(); });
}

}  // namespace dirizada::core::shaded::quickfold::internal
