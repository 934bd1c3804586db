/*
 * Rewrites HTML's named references into numeric ones through a fixed table that is turned into a
 * hash map on first use. The substitution walks the text from one reference to the next, looks
 * each up, and copies the stretches between replacements into a result it creates only once
 * something has to change. Replacements are not scanned again.
 */
#include "dirizada/core/xml/entities.h"

#include <array>
#include <unordered_map>

namespace dirizada::core::xml {
namespace {

struct Entry {
  std::string_view reference;
  std::string_view replacement;
};

constexpr std::array<Entry, 90> kEntries{{
    {"&nbsp;", "&#160;"},   {"&iexcl;", "&#161;"},  {"&cent;", "&#162;"},   {"&pound;", "&#163;"},
    {"&curren;", "&#164;"}, {"&yen;", "&#165;"},    {"&brvbar;", "&#166;"}, {"&sect;", "&#167;"},
    {"&uml;", "&#168;"},    {"&copy;", "&#169;"},   {"&ordf;", "&#170;"},   {"&laquo;", "&#171;"},
    {"&not;", "&#172;"},    {"&shy;", "&#173;"},    {"&reg;", "&#174;"},    {"&macr;", "&#175;"},
    {"&deg;", "&#176;"},    {"&plusmn;", "&#177;"}, {"&acute;", "&#180;"},  {"&micro;", "&#181;"},
    {"&para;", "&#182;"},   {"&middot;", "&#183;"}, {"&cedil;", "&#184;"},  {"&ordm;", "&#186;"},
    {"&raquo;", "&#187;"},  {"&iquest;", "&#191;"}, {"&Agrave;", "&#192;"}, {"&Aacute;", "&#193;"},
    {"&Acirc;", "&#194;"},  {"&Atilde;", "&#195;"}, {"&Auml;", "&#196;"},   {"&Aring;", "&#197;"},
    {"&AElig;", "&#198;"},  {"&Ccedil;", "&#199;"}, {"&Egrave;", "&#200;"}, {"&Eacute;", "&#201;"},
    {"&Ecirc;", "&#202;"},  {"&Euml;", "&#203;"},   {"&Igrave;", "&#204;"}, {"&Iacute;", "&#205;"},
    {"&Icirc;", "&#206;"},  {"&Iuml;", "&#207;"},   {"&ETH;", "&#208;"},    {"&Ntilde;", "&#209;"},
    {"&Ograve;", "&#210;"}, {"&Oacute;", "&#211;"}, {"&Ocirc;", "&#212;"},  {"&Otilde;", "&#213;"},
    {"&Ouml;", "&#214;"},   {"&times;", "&#215;"},  {"&Oslash;", "&#216;"}, {"&Ugrave;", "&#217;"},
    {"&Uacute;", "&#218;"}, {"&Ucirc;", "&#219;"},  {"&Uuml;", "&#220;"},   {"&Yacute;", "&#221;"},
    {"&THORN;", "&#222;"},  {"&szlig;", "&#223;"},  {"&agrave;", "&#224;"}, {"&aacute;", "&#225;"},
    {"&acirc;", "&#226;"},  {"&atilde;", "&#227;"}, {"&auml;", "&#228;"},   {"&aring;", "&#229;"},
    {"&aelig;", "&#230;"},  {"&ccedil;", "&#231;"}, {"&egrave;", "&#232;"}, {"&eacute;", "&#233;"},
    {"&ecirc;", "&#234;"},  {"&euml;", "&#235;"},   {"&igrave;", "&#236;"}, {"&iacute;", "&#237;"},
    {"&icirc;", "&#238;"},  {"&iuml;", "&#239;"},   {"&eth;", "&#240;"},    {"&ntilde;", "&#241;"},
    {"&ograve;", "&#242;"}, {"&oacute;", "&#243;"}, {"&ocirc;", "&#244;"},  {"&otilde;", "&#245;"},
    {"&ouml;", "&#246;"},   {"&divide;", "&#247;"}, {"&oslash;", "&#248;"}, {"&ugrave;", "&#249;"},
    {"&uacute;", "&#250;"}, {"&ucirc;", "&#251;"},  {"&uuml;", "&#252;"},   {"&yacute;", "&#253;"},
    {"&thorn;", "&#254;"},  {"&yuml;", "&#255;"},
}};

// Built once, on the first call, and never freed, so it stays usable during static destruction.
// Its views point at string literals, which live as long as the program.
const std::unordered_map<std::string_view, std::string_view>& table() {
  static const auto* const kTable = [] {
    auto* map = new std::unordered_map<std::string_view, std::string_view>();
    for (const Entry& entry : kEntries) map->emplace(entry.reference, entry.replacement);
    return map;
  }();
  return *kTable;
}

bool isAsciiLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// The byte order mark U+FEFF in UTF-8.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string_view Entities::mapFast(std::string_view reference) {
  const auto& map = table();
  if (auto found = map.find(reference); found != map.end()) return found->second;
  return reference;
}

// In "a &nbsp;b" the "&" is at 2 and the letters end at the ";" at 7, giving the pair 2 and 8.
// Numeric references and names containing digits are passed over, because a letter run must reach
// the ";" directly.
std::optional<std::pair<std::size_t, std::size_t>> entityIdx(std::string_view text, std::size_t start) {
  std::size_t i = start;
  while (true) {
    i = text.find('&', i);
    if (i == std::string_view::npos) return std::nullopt;
    std::size_t j = i + 1;
    while (j < text.size() && isAsciiLetter(text[j])) ++j;
    if (j == i + 1) {
      i = i + 1;
      continue;
    }
    // The letters run to the end of the text, so there is neither a ";" nor room for another "&".
    if (j == text.size()) return std::nullopt;
    if (text[j] == ';') return std::pair{i, j + 1};
    // Resumes at the character that broke the run, not after it, since it may itself be an "&": in
    // "&a&nbsp;" the second one starts the match.
    i = j;
  }
}

std::optional<std::string> substituteEntities(std::string_view text) {
  // `copied` marks how much of the input is already dealt with; starting it behind the byte order
  // mark is what drops the mark.
  std::size_t copied = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  std::optional<std::string> result;
  for (auto found = entityIdx(text, copied); found; found = entityIdx(text, found->second)) {
    const auto [from, to] = *found;
    const std::string_view reference = text.substr(from, to - from);
    const std::string_view replacement = Entities::mapFast(reference);
    // A reference XML knows ("&amp;") is kept, and by itself copies nothing.
    if (replacement == reference) continue;
    // The reservation is a starting size, not a limit: "&reg;" grows by one character when it
    // becomes "&#174;".
    if (!result) result.emplace().reserve(text.size());
    // Takes everything since the last replacement, including any references kept in between. For
    // "a&nbsp;b" this appends "a", then "&#160;", and leaves `copied` at 7 for the final "b".
    result->append(text.substr(copied, from - copied));
    result->append(replacement);
    copied = to;
  }
  // Still zero only if there was no mark and no replacement, as each replacement moves it past a
  // reference. If just the mark was dropped, no result exists yet and the next line creates it.
  if (copied == 0) return std::nullopt;
  if (!result) result.emplace();
  result->append(text.substr(copied));
  return result;
}

}  // namespace dirizada::core::xml
