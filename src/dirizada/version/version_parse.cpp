#include "dirizada/version/version_parse.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/unicode.h"

namespace dirizada::version {
namespace {

bool isAsciiVersionChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         Version::Tokenizer::isSeparatorChar(c);
}

bool hasOnlyVersionChars(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), isAsciiVersionChar)) return true;
  const std::u16string units = platform::toUtf16(text);
  return std::all_of(units.begin(), units.end(), [](char16_t unit) {
    return Version::Tokenizer::isSeparatorChar(unit) || platform::isLetterOrDigit(unit);
  });
}

// Reads one bound text: no characters is an absent bound (nullopt inside),
// an unreadable text fails the whole interval (outer nullopt).
std::optional<std::optional<Version>> parseBound(std::string_view text) {
  if (text.empty()) return std::optional<Version>{};
  std::optional<Version> version = VersionParse::version(text);
  if (!version) return std::nullopt;
  return version;
}

std::optional<VersionInterval> parseBounds(bool fromIncluded, bool toIncluded, std::string_view inner) {
  const std::size_t comma = inner.find(',');
  if (comma == std::string_view::npos) {
    if (inner.empty() || !fromIncluded || !toIncluded) return std::nullopt;
    std::optional<Version> point = VersionParse::version(inner);
    if (!point || point->isEmpty()) return std::nullopt;
    return VersionInterval{point, point, true, true};
  }
  std::optional<std::optional<Version>> from = parseBound(inner.substr(0, comma));
  if (!from) return std::nullopt;
  std::optional<std::optional<Version>> to = parseBound(inner.substr(comma + 1));
  if (!to) return std::nullopt;
  // A zero bound means no bound. Only the lower side also loses its
  // "included" mark; the upper side keeps what the bracket said.
  if (*from && (*from)->isEmpty()) {
    from->reset();
    fromIncluded = false;
  }
  if (*to && (*to)->isEmpty()) to->reset();
  return VersionInterval{std::move(*from), std::move(*to), fromIncluded, toIncluded};
}

// The start of the text after the last comma that closes one interval and
// opens the next, as in [1,2),[3,4); 0 when there is none.
std::size_t lastIntervalStart(std::string_view text) {
  for (std::size_t i = text.size(); i-- > 1;) {
    if (text[i] == ',' && i + 1 < text.size() && (text[i - 1] == ']' || text[i - 1] == ')') &&
        (text[i + 1] == '(' || text[i + 1] == '[')) {
      return i + 1;
    }
  }
  return 0;
}

struct SubRevision {
  std::string_view prefix;
  std::string_view delimiter;
};

// The shape "prefix, optional '.' or '-', final '+'", where the prefix is not
// empty, does not end in '.' or '-', and holds no line terminator before its
// last character.
std::optional<SubRevision> matchSubRevision(std::string_view text) {
  if (text.empty() || text.back() != '+') return std::nullopt;
  std::string_view body = text.substr(0, text.size() - 1);
  std::string_view delimiter;
  if (!body.empty() && (body.back() == '.' || body.back() == '-')) {
    delimiter = body.substr(body.size() - 1);
    body.remove_suffix(1);
  }
  if (body.empty() || body.back() == '.' || body.back() == '-') return std::nullopt;
  const std::u16string units = platform::toUtf16(body);
  std::size_t lastStart = units.size() - 1;
  if (lastStart > 0 && units[lastStart] >= 0xDC00 && units[lastStart] <= 0xDFFF && units[lastStart - 1] >= 0xD800 &&
      units[lastStart - 1] <= 0xDBFF) {
    --lastStart;  // the last character is a surrogate pair
  }
  if (std::any_of(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(lastStart),
                  [](char16_t unit) { return platform::isLineTerminator(unit); })) {
    return std::nullopt;
  }
  return SubRevision{body, delimiter};
}

}  // namespace

std::optional<Version> VersionParse::version(std::string_view text) {
  const std::string_view trimmed = platform::trim(text);
  if (trimmed.empty() || !hasOnlyVersionChars(trimmed)) return std::nullopt;
  return Version(std::string(trimmed));
}

std::optional<VersionInterval> VersionParse::versionInterval(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char open = text.front(), close = text.back();
  if ((open != '[' && open != '(') || (close != ']' && close != ')')) return std::nullopt;
  return parseBounds(open == '[', close == ']', text.substr(1, text.size() - 2));
}

std::optional<VersionInterval> VersionParse::multiVersionInterval(std::string_view text) {
  const auto openings = std::count_if(text.begin(), text.end(), [](char c) { return c == '[' || c == '('; });
  const auto closings = std::count_if(text.begin(), text.end(), [](char c) { return c == ']' || c == ')'; });
  if (openings != closings || openings == 0) return std::nullopt;
  return versionInterval(text.substr(lastIntervalStart(text)));
}

std::optional<VersionInterval> VersionParse::ivyLatestSubRevisionInterval(std::string_view text) {
  const std::optional<SubRevision> match = matchSubRevision(text);
  if (!match) return std::nullopt;
  std::optional<Version> lower = version(match->prefix);
  if (!lower) return std::nullopt;
  const std::string upperText =
      std::string(match->prefix) + std::string(match->delimiter.empty() ? "." : match->delimiter) + "max";
  std::optional<Version> upper = version(upperText);
  if (!upper) return std::nullopt;
  // The range only makes sense when "max" took the place of the prefix's
  // last item and nothing else moved (build metadata would swallow it).
  const std::vector<Version::Item>& lowerItems = lower->items();
  const std::vector<Version::Item>& upperItems = upper->items();
  if (upperItems.size() < 2 || lowerItems.size() - 1 != upperItems.size() - 2 ||
      !std::equal(lowerItems.begin(), lowerItems.end() - 1, upperItems.begin())) {
    return std::nullopt;
  }
  return VersionInterval{std::move(lower), std::move(upper), true, true};
}

VersionConstraint VersionParse::eagerVersionConstraint(std::string_view text) {
  if (text.empty()) return VersionConstraint::empty();
  if (std::optional<Latest> latest = Latest::apply(text))
    return VersionConstraint::fromLatest(std::string(text), *latest);
  if (std::optional<VersionInterval> range = ivyLatestSubRevisionInterval(text)) {
    return VersionConstraint::fromInterval(std::string(text), std::move(*range));
  }
  std::optional<VersionInterval> range = versionInterval(text);
  if (!range) range = multiVersionInterval(text);
  if (range) return VersionConstraint::fromInterval(std::string(text), std::move(*range));
  return VersionConstraint::fromPreferred(std::string(text), Version(std::string(text)));
}

}  // namespace dirizada::version
