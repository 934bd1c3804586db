#pragma once
// Which proxy a request goes through, from the process property store as the
// JVM reads it: "http.proxyHost"/"http.proxyPort" for http URLs,
// "https.proxyHost"/"https.proxyPort" for https, and "http.nonProxyHosts"
// for the hosts reached directly.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Properties;

struct ProxyAddress {
  std::string host;
  int port;
  bool operator==(const ProxyAddress&) const = default;
};

/// The proxy for a request of `scheme` ("http" or "https") to `host`, or none.
std::optional<ProxyAddress> proxyFor(const Properties& properties, std::string_view scheme, std::string_view host);
/// Whether the host matches a "|"-separated list of names, each of which may
/// begin or end with "*"; letter case does not count.
bool matchesNonProxyHosts(std::string_view patterns, std::string_view host);

}  // namespace platform
