/*
 * Splits a URI into its components, checks the characters of each, resolves references against a
 * base and writes the result back as text. Parsing cuts from the outside in: scheme, fragment,
 * query, authority, and what remains is the path. Components keep their escapes undecoded, and
 * optional ones distinguish absent from empty, so the text can be rebuilt from them. The authority
 * is kept both whole and as user info, host and port; writing uses the whole one, so code that
 * changes a part must change both.
 */
#include "platform/uri.h"

#include <cstring>
#include <vector>

#include "platform/failure.h"

namespace platform {
namespace {

// The index is a zero-based byte position in the whole text, which is why the component checks
// carry an offset.
[[noreturn]] void refuse(std::string_view reason, std::string_view text, std::size_t index) {
  throw Failure(kUriSyntaxException,
                std::string(reason) + " at index " + std::to_string(index) + ": " + std::string(text));
}

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isNonAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

bool isUnreservedOrSubDelim(char c) {
  // The null byte is excluded first because strchr would match it with the string's terminator.
  return isAlpha(c) || isDigit(c) || isNonAscii(c) || (c != '\0' && std::strchr("-._~!$&'()*+,;=", c) != nullptr);
}

// Checks one component: its own extra characters, and "%" followed by two
// hex digits. `offset` is where the component starts in the whole text.
void checkComponent(std::string_view part, std::string_view allowed, std::string_view what, std::string_view text,
                    std::size_t offset) {
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '%') {
      // Both digits must lie inside the component: "%4" fails as 0 + 2 >= 2, while "%41" passes
      // with 2 < 3.
      if (i + 2 >= part.size() + 0 || !isHex(part[i + 1]) || !isHex(part[i + 2])) {
        refuse("Malformed escape pair", text, offset + i);
      }
      i += 2;
    } else if (!isUnreservedOrSubDelim(c) && allowed.find(c) == std::string_view::npos) {
      refuse("Illegal character in " + std::string(what), text, offset + i);
    }
  }
}

void parseAuthority(Uri& uri, std::string_view authority, std::string_view text, std::size_t offset) {
  std::size_t hostStart = 0;
  // The last "@" divides user info from host. In "a@b@host" the user info is "a@b", whose own "@"
  // is then refused.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    checkComponent(authority.substr(0, at), ":", "user info", text, offset);
    uri.userInfo = std::string(authority.substr(0, at));
    hostStart = at + 1;
  }
  std::string_view hostPort = authority.substr(hostStart);
  std::size_t portColon = std::string_view::npos;
  // A bracketed address contains colons itself, so the port's colon is looked for only after the
  // bracket. For "[::1]:8080" close is 4 and portColon 5.
  if (hostPort.starts_with('[')) {
    const std::size_t close = hostPort.find(']');
    if (close == std::string_view::npos) refuse("Expected closing bracket for IPv6 address", text, offset + hostStart);
    for (std::size_t i = 1; i < close; ++i) {
      if (!isHex(hostPort[i]) && hostPort[i] != ':' && hostPort[i] != '.') {
        refuse("Malformed IPv6 address", text, offset + hostStart + i);
      }
    }
    if (close + 1 < hostPort.size() && hostPort[close + 1] != ':') {
      refuse("Illegal character in authority", text, offset + hostStart + close + 1);
    }
    if (close + 1 < hostPort.size()) portColon = close + 1;
  } else {
    // With "a:b:80" the last colon starts the port, and the check of the host "a:b" then refuses
    // the other one.
    portColon = hostPort.rfind(':');
  }
  // The brackets stay part of the host. Without a port the npos length takes everything.
  const std::string_view host = hostPort.substr(0, portColon);
  if (!host.starts_with('[')) checkComponent(host, "", "authority", text, offset + hostStart);
  if (portColon != std::string_view::npos) {
    const std::string_view port = hostPort.substr(portColon + 1);
    long value = 0;
    for (std::size_t i = 0; i < port.size(); ++i) {
      // Stopping once the value is over 65535 keeps it at 655359 or less, so a long run of digits
      // cannot overflow.
      if (!isDigit(port[i]) || value > 65535)
        refuse("Illegal character in port number", text, offset + hostStart + portColon + 1 + i);
      value = value * 10 + (port[i] - '0');
    }
    // Catches a number whose final digit takes it over the limit, such as 70000.
    if (value > 65535) refuse("Port number out of range", text, offset + hostStart + portColon + 1);
    // A bare colon, as in "host:", is accepted and leaves the port as it was.
    if (!port.empty()) uri.port = static_cast<int>(value);
  }
  if (!host.empty()) uri.host = std::string(host);
}

// Removes "." and ".." segments as reference resolution does.
std::string removeDotSegments(std::string_view input) {
  // Works as a stack of segments: "/a/b/../c" pushes a and b, drops b, pushes c and gives "/a/c".
  std::vector<std::string_view> kept;
  const bool absolute = input.starts_with('/');
  std::size_t start = absolute ? 1 : 0;
  bool trailingSlash = false;
  // Reaching input.size() is intended: after the final slash of "/a/" one empty segment is kept,
  // which restores that slash when joined.
  while (start <= input.size()) {
    std::size_t end = input.find('/', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view segment = input.substr(start, end - start);
    const bool last = end == input.size();
    if (segment == ".") {
      trailingSlash = last;
    } else if (segment == "..") {
      // A ".." with nothing left to remove is dropped, so "/../a" becomes "/a".
      if (!kept.empty()) kept.pop_back();
      trailingSlash = last;
    } else {
      kept.push_back(segment);
      trailingSlash = false;
    }
    start = end + 1;
  }
  std::string output = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) output += '/';
    output += kept[i];
  }
  // A final "." or ".." names a directory: "/a/b/.." gives "/a/". The tests avoid doubling the
  // slash for "/.." and turning an empty relative result into an absolute path.
  if (trailingSlash && !output.empty() && !output.ends_with('/')) output += '/';
  return output;
}

std::string merge(const Uri& base, std::string_view referencePath) {
  if (base.authority && base.path.empty()) return std::string("/").append(referencePath);
  const std::size_t slash = base.path.rfind('/');
  if (slash == std::string::npos) return std::string(referencePath);
  // Replaces what follows the base's last slash: "/a/b" with "c" gives "/a/c".
  return base.path.substr(0, slash + 1) + std::string(referencePath);
}

}  // namespace

Uri Uri::parse(std::string_view text) {
  Uri uri;
  std::size_t position = 0;
  // A scheme is letters, digits, "+-." after a first letter, then ":".
  const std::size_t colon = text.find_first_of(":/?#");
  // A colon ends a scheme only when it comes before any slash, question mark or hash, so "a/b:c"
  // is a relative path.
  if (colon != std::string_view::npos && text[colon] == ':') {
    const std::string_view scheme = text.substr(0, colon);
    if (scheme.empty()) refuse("Expected scheme name", text, 0);
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      const char c = scheme[i];
      if (!(isAlpha(c) || (i > 0 && (isDigit(c) || c == '+' || c == '-' || c == '.')))) {
        refuse("Illegal character in scheme name", text, i);
      }
    }
    uri.scheme = std::string(scheme);
    position = colon + 1;
    if (position == text.size()) refuse("Expected scheme-specific part", text, position);
  }
  // The fragment is cut off before the query is sought, since a "?" after the hash belongs to the
  // fragment.
  const std::size_t hash = text.find('#', position);
  if (hash != std::string_view::npos) {
    checkComponent(text.substr(hash + 1), ":@/?", "fragment", text, hash + 1);
    uri.fragment = std::string(text.substr(hash + 1));
  }
  const std::string_view beforeFragment = text.substr(0, hash);
  const std::size_t question = beforeFragment.find('?', position);
  if (question != std::string_view::npos) {
    checkComponent(beforeFragment.substr(question + 1), ":@/?", "query", text, question + 1);
    uri.query = std::string(beforeFragment.substr(question + 1));
  }
  std::string_view rest = beforeFragment.substr(
      position, question == std::string_view::npos ? std::string_view::npos : question - position);
  if (rest.starts_with("//")) {
    // Query and fragment are already gone, so the next slash or the end closes the authority.
    const std::size_t end = rest.find('/', 2);
    const std::string_view authority = rest.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2);
    parseAuthority(uri, authority, text, position + 2);
    uri.authority = std::string(authority);
    position += 2 + authority.size();
    rest = rest.substr(2 + authority.size());
  }
  checkComponent(rest, ":@/", "path", text, position);
  uri.path = std::string(rest);
  return uri;
}

std::optional<Uri> Uri::tryParse(std::string_view text) {
  try {
    return parse(text);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

Uri Uri::resolve(const Uri& reference) const {
  Uri target;
  // A reference with a scheme is complete in itself and takes nothing from the base.
  if (reference.scheme) {
    target = reference;
    target.path = removeDotSegments(reference.path);
    return target;
  }
  target.scheme = scheme;
  if (reference.authority) {
    target.authority = reference.authority;
    target.userInfo = reference.userInfo;
    target.host = reference.host;
    target.port = reference.port;
    target.path = removeDotSegments(reference.path);
    target.query = reference.query;
  } else {
    target.authority = authority;
    target.userInfo = userInfo;
    target.host = host;
    target.port = port;
    // An empty path refers to the base document: "?q" keeps its path and replaces the query, while
    // "#f" keeps both.
    if (reference.path.empty()) {
      target.path = path;
      target.query = reference.query ? reference.query : query;
    } else {
      target.path = removeDotSegments(reference.path.starts_with('/') ? reference.path : merge(*this, reference.path));
      target.query = reference.query;
    }
  }
  // The base's own fragment is never inherited.
  target.fragment = reference.fragment;
  return target;
}

std::string Uri::toString() const {
  std::string text;
  if (scheme) text += *scheme + ":";
  if (authority) text += "//" + *authority;
  text += path;
  if (query) text += "?" + *query;
  if (fragment) text += "#" + *fragment;
  return text;
}

std::string Uri::toAsciiString() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string ascii;
  for (const char c : toString()) {
    // Existing escapes are ASCII and pass through, so their "%" is not escaped twice.
    if (!isNonAscii(c)) {
      ascii += c;
      continue;
    }
    // The unsigned value keeps the table index within 0 to 15; the bytes C3 A9 become "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    ascii += '%';
    ascii += kDigits[byte >> 4];
    ascii += kDigits[byte & 0xF];
  }
  return ascii;
}

std::string withoutUserInfo(std::string_view url) {
  std::optional<Uri> uri = Uri::tryParse(url);
  if (!uri || !uri->userInfo) return std::string(url);
  // Parsing sets the authority whenever it finds user info, so it can be dereferenced.
  // "user:pw@host:80" is cut after index 7 to "host:80".
  const std::size_t at = uri->authority->rfind('@');
  uri->authority = uri->authority->substr(at + 1);
  uri->userInfo.reset();
  return uri->toString();
}

}  // namespace platform
