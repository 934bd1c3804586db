#include "dirizada/util/html_start_tag.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/text.h"

namespace dirizada::util {
namespace {

struct NamedReference {
  std::string_view name;
  char32_t codePoints[2];
};

#include "dirizada/util/html_entities.inc"

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEnd = 0xFFFFFFFF;

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f'; }
bool isAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isAsciiAlpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiAlphanumeric(char32_t c) { return isAsciiDigit(c) || isAsciiAlpha(c); }
int hexValue(char32_t c) {
  if (isAsciiDigit(c)) return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// The tag as the tokenizer sees it: code points, ill-formed UTF-8 as U+FFFD,
// "\r\n" and a lone "\r" as "\n".
std::vector<char32_t> inputOf(std::string_view tag) {
  std::vector<char32_t> input;
  input.reserve(tag.size());
  for (std::size_t pos = 0; pos < tag.size();) {
    const std::optional<char32_t> c = platform::decodeCodePoint(tag, pos);
    if (c == U'\r') {
      if (pos < tag.size() && tag[pos] == '\n') ++pos;
      input.push_back('\n');
    } else {
      input.push_back(c.value_or(kReplacement));
    }
  }
  return input;
}

// What a numeric reference's number stands for: the code points no text may
// hold become U+FFFD, and the C1 controls the characters windows-1252 puts there.
char32_t numericReferenceValue(char32_t value) {
  static constexpr char32_t kC1[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
  if (value >= 0x80 && value <= 0x9F) return kC1[value - 0x80];
  return value;
}

const NamedReference* namedReference(std::string_view name) {
  const NamedReference* row = std::lower_bound(std::begin(kNamedReferences), std::end(kNamedReferences), name,
                                               [](const NamedReference& r, std::string_view n) { return r.name < n; });
  return row != std::end(kNamedReferences) && row->name == name ? row : nullptr;
}

class StartTagReader {
 public:
  explicit StartTagReader(std::string_view tag) : input_(inputOf(tag)) {}

  std::optional<std::string> attribute(std::string_view wanted) {
    // Past "<" and the tag name.
    pos_ = 1;
    while (peek() != kEnd && !isSpace(peek()) && peek() != '/' && peek() != '>') ++pos_;
    std::vector<std::string> seen;
    for (;;) {
      while (isSpace(peek()) || peek() == '/') ++pos_;
      if (peek() == '>' || peek() == kEnd) return std::nullopt;
      std::string name = attributeName();
      while (isSpace(peek())) ++pos_;
      std::optional<std::string> value;
      if (peek() == '=') {
        ++pos_;
        while (isSpace(peek())) ++pos_;
        value = attributeValue();
      }
      // A second attribute of a name already seen is dropped.
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      if (name == wanted) return value.value_or("");
      seen.push_back(std::move(name));
    }
  }

 private:
  char32_t peek(std::size_t ahead = 0) const { return pos_ + ahead < input_.size() ? input_[pos_ + ahead] : kEnd; }

  // A leading "=" belongs to the name.
  std::string attributeName() {
    std::string name;
    for (bool first = true;; first = false) {
      const char32_t c = peek();
      if (c == kEnd || isSpace(c) || c == '/' || c == '>' || (c == '=' && !first)) return name;
      platform::appendUtf8(name, c >= 'A' && c <= 'Z' ? c + 32 : c == 0 ? kReplacement : c);
      ++pos_;
    }
  }

  std::string attributeValue() {
    std::string value;
    const char32_t quote = peek() == '"' || peek() == '\'' ? peek() : 0;
    if (quote != 0) ++pos_;
    for (;;) {
      const char32_t c = peek();
      if (c == kEnd) return value;
      if (quote != 0 && c == quote) {
        ++pos_;
        return value;
      }
      if (quote == 0 && (isSpace(c) || c == '>')) return value;
      if (c == '&') {
        characterReference(value);
        continue;
      }
      platform::appendUtf8(value, c == 0 ? kReplacement : c);
      ++pos_;
    }
  }

  // Reads the reference at "&" into `out`, or the "&" alone when what follows
  // is none; the text after an undecoded reference is read as plain text.
  void characterReference(std::string& out) {
    ++pos_;
    if (peek() == '#') {
      numericReference(out);
    } else if (!isAsciiAlphanumeric(peek()) || !namedReferenceAt(out)) {
      out += '&';
    }
  }

  void numericReference(std::string& out) {
    const bool hex = peek(1) == 'x' || peek(1) == 'X';
    const std::size_t digitsAt = pos_ + (hex ? 2 : 1);
    std::size_t end = digitsAt;
    char32_t value = 0;
    for (; end < input_.size(); ++end) {
      const int digit = hex ? hexValue(input_[end]) : isAsciiDigit(input_[end]) ? int(input_[end] - '0') : -1;
      if (digit < 0) break;
      // Past the last code point the exact number no longer matters.
      value = std::min<char32_t>(value * (hex ? 16 : 10) + static_cast<char32_t>(digit), 0x110000);
    }
    if (end == digitsAt) {
      out += '&';  // "&#" or "&#x" without digits stays as it is.
      return;
    }
    pos_ = end;
    if (peek() == ';') ++pos_;
    platform::appendUtf8(out, numericReferenceValue(value));
  }

  // The longest name the table has. In an attribute, one that ends without
  // ";" before a letter, a digit or "=" is left as it is, so that URLs with
  // query parameters ("?a=1&copy=2") keep their text.
  bool namedReferenceAt(std::string& out) {
    std::string name;
    for (std::size_t i = 0; i < kLongestName && isAsciiAlphanumeric(peek(i)); ++i) name += static_cast<char>(peek(i));
    for (std::size_t length = name.size(); length > 0; --length) {
      const std::string_view stem = std::string_view(name).substr(0, length);
      const NamedReference* reference = nullptr;
      std::size_t consumed = length;
      if (peek(length) == ';' && (reference = namedReference(std::string(stem) + ';'))) {
        consumed = length + 1;
      } else if (!(reference = namedReference(stem))) {
        continue;
      }
      if (consumed == length && (isAsciiAlphanumeric(peek(length)) || peek(length) == '=')) return false;
      for (const char32_t c : reference->codePoints) {
        if (c != 0) platform::appendUtf8(out, c);
      }
      pos_ += consumed;
      return true;
    }
    return false;
  }

  std::vector<char32_t> input_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::string> startTagAttribute(std::string_view tag, std::string_view name) {
  return StartTagReader(tag).attribute(name);
}

}  // namespace dirizada::util
