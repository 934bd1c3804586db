#include "dirizada/parse/credentials_parser.h"

#include "platform/text.h"

namespace dirizada::parse {
namespace {

bool isHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

// The line must be, as a whole: host characters, optionally "(" realm ")"
// (the longest that lets the rest match), one or more spaces, a user that
// does not start with a space or ":" and holds no ":", ":" and the password.
// Realm and password are the pattern's "any character" runs, which stop at
// line terminators (U+0085, U+2028, U+2029 as well); the user's run of
// "anything but ':'" does not.

util::Either<std::string, credentials::DirectCredentials> CredentialsParser::parse(std::string_view line) {
  const auto malformed = [] { return util::Left(std::string("Malformed credentials")); };
  std::size_t hostEnd = 0;
  while (hostEnd < line.size() && isHostChar(line[hostEnd])) ++hostEnd;
  const std::string_view host = line.substr(0, hostEnd);
  // Tries the rest after the host (and realm): spaces, user, ":", password.
  const auto rest = [&](std::size_t from) -> std::optional<std::pair<std::string_view, std::string_view>> {
    std::size_t user = from;
    while (user < line.size() && line[user] == ' ') ++user;
    if (user == from || user == line.size() || line[user] == ':') return std::nullopt;
    const std::size_t colon = line.find(':', user);
    if (colon == std::string_view::npos || platform::holdsLineTerminator(line.substr(colon + 1))) return std::nullopt;
    return std::pair{line.substr(user, colon - user), line.substr(colon + 1)};
  };
  std::optional<std::string> realm;
  std::optional<std::pair<std::string_view, std::string_view>> parts;
  if (hostEnd < line.size() && line[hostEnd] == '(') {
    // The realm group is optional and greedy: the last ")" that works wins,
    // and without any the line may still match without a realm.
    for (std::size_t close = line.rfind(')'); close != std::string_view::npos && close > hostEnd;
         close = close == 0 ? std::string_view::npos : line.rfind(')', close - 1)) {
      const std::string_view text = line.substr(hostEnd + 1, close - hostEnd - 1);
      if (!platform::holdsLineTerminator(text) && (parts = rest(close + 1))) {
        realm = std::string(text);
        break;
      }
    }
  }
  if (!parts) parts = rest(hostEnd);
  if (!parts) return malformed();
  return util::Right(
      credentials::DirectCredentials::of(std::string(host), std::string(parts->first), std::string(parts->second))
          .withRealm(realm));
}

CredentialsParser::Lines CredentialsParser::parseEach(std::string_view text) {
  Lines lines;
  std::size_t number = 0;
  for (const std::string& line : platform::readLines(text)) {
    ++number;
    const std::string_view content = platform::stripLeadingSpaceSeparators(line);
    if (content.empty()) continue;
    auto parsed = parse(content);
    if (parsed.isLeft()) {
      lines.malformed.push_back(number);
    } else {
      lines.entries.push_back(parsed.right());
    }
  }
  return lines;
}

util::Either<std::vector<std::string>, std::vector<credentials::DirectCredentials>> CredentialsParser::parseSeq(
    std::string_view text) {
  Lines lines = parseEach(text);
  if (!lines.malformed.empty())
    return util::Left(std::vector<std::string>(lines.malformed.size(), "Malformed credentials"));
  return util::Right(std::move(lines.entries));
}

}  // namespace dirizada::parse
