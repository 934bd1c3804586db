/*
 * Turns properties text into pairs in two passes: logicalLines joins the physical lines, then the
 * parser cuts each result into key and value and unescapes the two parts. Unescaping waits until
 * after the cut, so an escaped separator or blank does not end a key. A map from key to index in
 * the entry vector lets a repeated key overwrite the earlier value in its first position.
 */
#include "platform/java_properties.h"

#include <algorithm>
#include <map>

#include "platform/failure.h"
#include "platform/text.h"

namespace platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

// The map keeps its own copy of the comparator, so the count lives behind a pointer, and the
// counter must outlive the map.
struct CountingLess {
  std::uint64_t* comparisons;
  bool operator()(const std::string& a, const std::string& b) const {
    ++*comparisons;
    return a < b;
  }
};

// The logical lines: comments and blank lines dropped, continuations joined
// with the next line's leading blanks removed, escapes still in place.
std::vector<std::string> logicalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  bool continuing = false;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = text.find_first_of("\r\n", position);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(position, end - position);
    position = end;
    // A "\r\n" pair is one line end. Taken as two, it would put an empty line after a continued
    // one and end the continuation early.
    if (position < text.size()) position += text.substr(position, 2) == "\r\n" ? 2 : 1;

    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    line.remove_prefix(start);
    // A continued line is not dropped: after a continuation mark, a line starting with '#' is
    // data, and an empty one ends the logical line.
    if (!continuing && (line.empty() || line[0] == '#' || line[0] == '!')) continue;
    std::size_t backslashes = 0;
    while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') ++backslashes;
    // Two backslashes are one escaped backslash, so only an odd run continues the line: three at
    // the end are a literal backslash and a continuation mark.
    continuing = backslashes % 2 == 1;
    current += continuing ? line.substr(0, line.size() - 1) : line;
    if (!continuing) {
      lines.push_back(std::move(current));
      current.clear();
    }
  }
  if (continuing) lines.push_back(std::move(current));
  return lines;
}

std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      if (text[i] != '\\') out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'u') {
      // Here i is at the 'u', so the fourth digit is at i + 4, which must lie inside the text.
      if (i + 4 >= text.size()) throw Failure(kIllegalArgumentException, "Malformed \\uxxxx encoding.");
      char16_t unit = 0;
      for (std::size_t k = 1; k <= 4; ++k) {
        const char h = text[i + k];
        const int value = h >= '0' && h <= '9'   ? h - '0'
                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                 : -1;
        if (value < 0) throw Failure(kIllegalArgumentException, "Malformed \\uxxxx encoding.");
        unit = static_cast<char16_t>(unit * 16 + value);
      }
      out += fromUtf16(std::u16string(1, unit));
      i += 4;
    } else {
      out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'f' ? '\f' : c;
    }
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parseJavaProperties(std::string_view text) {
  std::uint64_t keyComparisons = 0;
  return parseJavaProperties(text, keyComparisons);
}

std::vector<std::pair<std::string, std::string>> parseJavaProperties(std::string_view text,
                                                                     std::uint64_t& keyComparisons) {
  std::vector<std::pair<std::string, std::string>> entries;
  // Where each key's entry is, so that a key is found among thousands (a
  // credentials file may hold that many) in a logarithmic number of steps.
  std::map<std::string, std::size_t, CountingLess> positions(CountingLess{&keyComparisons});
  for (const std::string& line : logicalLines(text)) {
    std::size_t keyEnd = 0;
    while (keyEnd < line.size() && line[keyEnd] != '=' && line[keyEnd] != ':' && !isBlank(line[keyEnd])) {
      // Steps over an escaped character so that it cannot end the key: in "a\=b=c" the scan stops
      // at the second '=', and the key becomes "a=b".
      keyEnd += line[keyEnd] == '\\' ? 2 : 1;
    }
    keyEnd = std::min(keyEnd, line.size());
    std::size_t valueStart = keyEnd;
    while (valueStart < line.size() && isBlank(line[valueStart])) ++valueStart;
    // At most one separator is taken, with the blanks around it: "key = =v" has the value "=v".
    if (valueStart < line.size() && (line[valueStart] == '=' || line[valueStart] == ':')) {
      ++valueStart;
      while (valueStart < line.size() && isBlank(line[valueStart])) ++valueStart;
    }
    std::string key = unescape(std::string_view(line).substr(0, keyEnd));
    std::string value = unescape(std::string_view(line).substr(valueStart));
    // The size before adding is the index the new entry will get. The map copies the key, so the
    // key can still be moved into the entry below.
    const auto [slot, added] = positions.try_emplace(key, entries.size());
    if (added) {
      entries.emplace_back(std::move(key), std::move(value));
    } else {
      entries[slot->second].second = std::move(value);
    }
  }
  return entries;
}

}  // namespace platform
