/*
 * Picks three unused characters to stand for the three line-break characters, swaps them into a
 * text and swaps them back out of values read from it. The constructor does all the choosing, and
 * hide and restore only read its result, so the same object must serve both directions. A text
 * with none of the three skips the search and passes through both unchanged.
 */
#include "brod/yaml/line_break_stand_ins.h"

#include <unordered_set>

#include "platform/text.h"

namespace brod::yaml {
namespace {

constexpr std::array<std::string_view, 3> kLineBreaks{"\u0085", "\u2028", "\u2029"};

// The private-use ranges; every character in them is printable to the parser.
struct Range {
  char32_t first;
  char32_t last;
};
constexpr std::array<Range, 3> kPrivateUse{Range{0xE000, 0xF8FF}, Range{0xF0000, 0xFFFFD}, Range{0x100000, 0x10FFFD}};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Every character the text holds, and every one a "\u" or "\U" escape in it
// may stand for: a stand-in must come from neither.
std::unordered_set<char32_t> charactersOf(std::string_view text) {
  std::unordered_set<char32_t> seen;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    seen.insert(platform::decodeCodePoint(text, pos).value_or(0));
    if (text[start] != '\\' || pos >= text.size() || (text[pos] != 'u' && text[pos] != 'U')) continue;
    const std::size_t digits = text[pos] == 'u' ? 4 : 8;
    char32_t named = 0;
    std::size_t taken = 0;
    for (; taken < digits && pos + 1 + taken < text.size(); ++taken) {
      const int digit = hexDigit(text[pos + 1 + taken]);
      if (digit < 0) break;
      named = named * 16 + static_cast<char32_t>(digit);
    }
    if (taken == digits) seen.insert(named);
  }
  return seen;
}

// No text in `from` may be empty, since it would match without moving pos. Comparing bytes is
// enough: in well-formed UTF-8 a match cannot begin in the middle of a character.
std::string replaceAll(std::string_view text, const std::array<std::string_view, 3>& from,
                       const std::array<std::string_view, 3>& to) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    bool replaced = false;
    for (std::size_t i = 0; i < from.size() && !replaced; ++i) {
      if (text.substr(pos, from[i].size()) == from[i]) {
        out += to[i];
        pos += from[i].size();
        replaced = true;
      }
    }
    if (!replaced) out += text[pos++];
  }
  return out;
}

}  // namespace

LineBreakStandIns::LineBreakStandIns(std::string_view text) {
  for (std::string_view lineBreak : kLineBreaks) needed_ = needed_ || text.find(lineBreak) != std::string_view::npos;
  if (!needed_) return;
  const std::unordered_set<char32_t> taken = charactersOf(text);
  std::size_t chosen = 0;
  for (const Range& range : kPrivateUse) {
    for (char32_t candidate = range.first; candidate <= range.last && chosen < standIns_.size(); ++candidate) {
      if (taken.count(candidate) == 0) platform::appendUtf8(standIns_[chosen++], candidate);
    }
  }
  available_ = chosen == standIns_.size();
}

std::string LineBreakStandIns::hide(std::string_view text) const {
  if (!needed_) return std::string(text);
  return replaceAll(text, kLineBreaks, {standIns_[0], standIns_[1], standIns_[2]});
}

std::string LineBreakStandIns::restore(std::string_view value) const {
  if (!needed_) return std::string(value);
  return replaceAll(value, {standIns_[0], standIns_[1], standIns_[2]}, kLineBreaks);
}

}  // namespace brod::yaml
