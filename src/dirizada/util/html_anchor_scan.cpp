#include "dirizada/util/html_anchor_scan.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace dirizada::util {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The elements whose content the tokenizer reads as text up to their own end tag.
constexpr std::array<std::string_view, 8> kRawTextElements{"script",  "style",    "xmp",      "iframe",
                                                           "noembed", "noframes", "textarea", "title"};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoringCase(std::string_view text, std::size_t pos, std::string_view word) {
  if (text.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower(text[pos + i]) != word[i]) return false;
  }
  return true;
}

// Past the ">" of a comment opened at `pos` by "<!--", or kNone when the page ends first.
std::size_t commentEnd(std::string_view page, std::size_t pos) {
  // "<!-->" and "<!--->" end at once: the closing "--" may be the opening one.
  for (std::size_t dashes = page.find("--", pos + 2); dashes != kNone; dashes = page.find("--", dashes + 1)) {
    if (page.compare(dashes + 2, 1, ">") == 0) return dashes + 3;
    if (dashes >= pos + 4 && page.compare(dashes + 2, 2, "!>") == 0) return dashes + 4;
  }
  return kNone;
}

// Past the ">" of the tag whose name ends at `pos`, or kNone when the page ends first.
std::size_t tagEnd(std::string_view page, std::size_t pos) {
  while (pos < page.size()) {
    const char c = page[pos];
    if (c == '>') return pos + 1;
    if (isSpace(c) || c == '/') {
      ++pos;
      continue;
    }
    // An attribute name; a leading "=" belongs to it.
    ++pos;
    while (pos < page.size() && !isSpace(page[pos]) && page[pos] != '/' && page[pos] != '>' && page[pos] != '=') ++pos;
    while (pos < page.size() && isSpace(page[pos])) ++pos;
    if (pos >= page.size() || page[pos] != '=') continue;
    ++pos;
    while (pos < page.size() && isSpace(page[pos])) ++pos;
    if (pos >= page.size()) return kNone;
    if (page[pos] == '"' || page[pos] == '\'') {
      const std::size_t close = page.find(page[pos], pos + 1);
      if (close == kNone) return kNone;
      pos = close + 1;
    } else {
      while (pos < page.size() && !isSpace(page[pos]) && page[pos] != '>') ++pos;
    }
  }
  return kNone;
}

// Where the end tag of the raw-text element `name` starts, at or after `pos`.
std::size_t rawTextEnd(std::string_view page, std::size_t pos, std::string_view name) {
  for (pos = page.find("</", pos); pos != kNone; pos = page.find("</", pos + 2)) {
    const std::size_t after = pos + 2 + name.size();
    if (startsWithIgnoringCase(page, pos + 2, name) &&
        (after == page.size() || isSpace(page[after]) || page[after] == '/' || page[after] == '>')) {
      return pos;
    }
  }
  return page.size();
}

}  // namespace

std::vector<std::string_view> anchorStartTags(std::string_view page) {
  std::vector<std::string_view> tags;
  std::size_t pos = page.find('<');
  while (pos != kNone && pos + 1 < page.size()) {
    std::size_t next = kNone;
    const char first = page[pos + 1];
    if (page.compare(pos, 4, "<!--") == 0) {
      next = commentEnd(page, pos);
    } else if (first == '!' || first == '?' ||
               (first == '/' && pos + 2 < page.size() && !isAsciiLetter(page[pos + 2]) && page[pos + 2] != '>')) {
      // Doctypes and bogus comments end at the first ">".
      next = page.find('>', pos + 2);
      if (next != kNone) ++next;
    } else if (first == '/' || isAsciiLetter(first)) {
      const bool endTag = first == '/';
      std::size_t nameStart = pos + (endTag ? 2 : 1);
      std::size_t nameEnd = nameStart;
      while (nameEnd < page.size() && !isSpace(page[nameEnd]) && page[nameEnd] != '/' && page[nameEnd] != '>')
        ++nameEnd;
      next = tagEnd(page, nameEnd);
      if (next != kNone && !endTag) {
        std::string name;
        for (std::size_t i = nameStart; i < nameEnd; ++i) name += lower(page[i]);
        if (name == "a") tags.push_back(page.substr(pos, next - pos));
        if (name == "plaintext") break;
        for (std::string_view raw : kRawTextElements) {
          if (name == raw) next = rawTextEnd(page, next, raw);
        }
      }
    } else {
      next = pos + 1;
    }
    if (next == kNone) break;
    pos = page.find('<', next);
  }
  return tags;
}

}  // namespace dirizada::util
