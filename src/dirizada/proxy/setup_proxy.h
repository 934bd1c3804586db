#pragma once
// The process-wide HTTP proxy, once per process before the first download:
// from the Maven settings file ("settings.xml" in DIRIZADA_MAVEN_HOME,
// MAVEN_HOME, "dirizada.maven.home", "maven.home" or "user.home"/.m2), or
// from an address the caller read from the configuration store. The proxy
// goes into the property store under the names the URL connections read,
// and a credentials callback answers the proxy's own challenges.
//
// "dirizada.proxy-setup.debug" ("true" in any case, read once) traces every
// step on stderr; passwords always show as "****".

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirizada/core/xml/expat_reader.h"

namespace dirizada::proxy {

using Value = std::optional<std::string>;

/// Answers a proxy's authentication request with the user and password
/// configured for that proxy's protocol, host and port, and nothing else.
class ProxyAuthenticator {
 public:
  struct Record {
    Value protocol;
    Value host;
    Value port;
    Value user;
    Value password;
  };

  ProxyAuthenticator(Record http, Record https) : http_(std::move(http)), https_(std::move(https)) {}
  /// The HTTP record when protocol, host and port (decimal) all equal its
  /// own and it has a user, else the HTTPS record by the same rule; the
  /// password "" when it has none.
  std::optional<std::pair<std::string, std::string>> getPasswordAuthentication(std::string_view protocol,
                                                                               std::string_view host, int port) const;

 private:
  Record http_;
  Record https_;
};

struct SetupProxy {
  /// The settings file's proxy entries: every direct child of "proxies" in
  /// "settings" gives one map of its children's names to their direct text.
  class Handler final : public core::xml::ExpatReader {
   public:
    using Proxy = std::map<std::string, std::string>;

    void startDocument();
    void startElement(std::string_view name, const Attributes& attributes) override;
    void characters(std::string_view text) override;
    void endElement(std::string_view name) override;
    const std::vector<Proxy>& getProxies() const { return proxies_; }

   private:
    int settingsDistance_ = -1;
    int proxiesDistance_ = -1;
    int proxyDistance_ = -1;
    std::string proxyKey_;
    std::string proxyValue_;
    Proxy current_;
    std::vector<Proxy> proxies_;
  };

  /// Applies the settings file, then installs the callback from the
  /// properties; whether one was installed.
  static bool setup();
  /// The settings file the set-up reads, whether or not it exists.
  static std::filesystem::path settingsFile();
  static void setupProperties();
  /// Applies the file's first active proxy that names a host, as a whole.
  /// A file that is not well-formed raises before anything is written.
  static void setupPropertiesFrom(const std::filesystem::path& file);
  /// The address form: scheme, host and port of an absolute URI (its
  /// user-info ignored; the port 443 for "https", else 80). An empty address
  /// does nothing; one that is no URI or names no host raises, its password
  /// masked.
  static void setProxyProperties(const Value& address, const Value& user, const Value& password);
  /// The field form: the protocol ("http" when absent) and host always, the
  /// others when present.
  static void setProxyProperties(const Value& protocol, const std::string& host, const Value& port, const Value& user,
                                 const Value& password, const Value& nonProxyHosts);
  /// The value form with the ten proxy properties.
  static bool setupAuthenticator();
  /// Installs the callback when a host has a user, for HTTP or HTTPS.
  static bool setupAuthenticator(const ProxyAuthenticator::Record& http, const ProxyAuthenticator::Record& https);
  static void setProperty(std::string_view name, std::string_view value);
  /// "jdk.http.auth.tunneling.disabledSchemes" "" unless it has a value.
  static void setupTunnelingProp();
  /// The debug switch: the property, read on first use, unless `setDebug`
  /// has decided it already.
  static bool debug();
  /// Decides the switch from now on. The property is read once per process,
  /// so this is how a test turns tracing on whatever ran before it.
  static void setDebug(bool on);
};

}  // namespace dirizada::proxy
