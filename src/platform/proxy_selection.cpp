/*
 * Picks a request's proxy from the property store. The scheme chooses which host and port entries
 * are read, then the bypass list, one for both schemes, can still send the request direct.
 */
#include "platform/proxy_selection.h"

#include "platform/properties.h"
#include "platform/text.h"

namespace platform {
namespace {

// What the JVM bypasses when "http.nonProxyHosts" is not set.
constexpr std::string_view kDefaultNonProxyHosts = "localhost|127.*|[::1]|0.0.0.0|[::0]";

bool matchesPattern(std::string_view pattern, std::string_view host) {
  // An empty pattern, as in "a||b" or an empty list, matches nothing; the check also keeps front()
  // and back() off an empty view.
  if (pattern.empty()) return false;
  if (pattern == "*") return true;
  if (pattern.front() == '*') return host.ends_with(pattern.substr(1));
  if (pattern.back() == '*') return host.starts_with(pattern.substr(0, pattern.size() - 1));
  return host == pattern;
}

}  // namespace

bool matchesNonProxyHosts(std::string_view patterns, std::string_view host) {
  const std::string lowerHost = toLowerAscii(host);
  const std::string lowerPatterns = toLowerAscii(patterns);
  std::string_view rest = lowerPatterns;
  while (true) {
    const std::size_t bar = rest.find('|');
    // Without a further bar, `bar` is npos and substr() takes all that remains, so the last
    // pattern is tested before the loop ends.
    std::string_view pattern = rest.substr(0, bar);
    while (!pattern.empty() && pattern.front() == ' ') pattern.remove_prefix(1);
    while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
    if (matchesPattern(pattern, lowerHost)) return true;
    if (bar == std::string_view::npos) return false;
    rest.remove_prefix(bar + 1);
  }
}

std::optional<ProxyAddress> proxyFor(const Properties& properties, std::string_view scheme, std::string_view host) {
  const std::string prefix(scheme == "https" ? "https" : "http");
  const std::optional<std::string> proxyHost = properties.get(prefix + ".proxyHost");
  if (!proxyHost || proxyHost->empty()) return std::nullopt;
  const std::optional<std::string> nonProxy = properties.get("http.nonProxyHosts");
  // The default list stands in only for an absent property; one set to empty text bypasses no
  // host.
  if (matchesNonProxyHosts(nonProxy ? std::string_view(*nonProxy) : kDefaultNonProxyHosts, host)) {
    return std::nullopt;
  }
  int port = scheme == "https" ? 443 : 80;
  if (const auto text = properties.get(prefix + ".proxyPort")) {
    // A port text that does not decode within the range leaves the scheme's default, such as 443
    // for https.
    if (const auto value = decodeInteger(*text, 0, 65535)) port = static_cast<int>(*value);
  }
  return ProxyAddress{*proxyHost, port};
}

}  // namespace platform
