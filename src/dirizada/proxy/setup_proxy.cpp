/*
 * Moves proxy settings from a Maven settings file or a given address into the process properties,
 * then builds an authenticator from them. The properties are the shared state between the two
 * steps, so they must be written before setupAuthenticator reads them. A small event handler
 * collects the proxy entries of the XML, and the first active one with a host is applied.
 * Diagnostic lines go to standard error when the debug switch is on, with passwords replaced by
 * asterisks.
 */
#include "dirizada/proxy/setup_proxy.h"

#include <atomic>
#include <cstdio>
#include <memory>

#include "dirizada/util/secret_mask.h"
#include "platform/env.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/http.h"
#include "platform/properties.h"
#include "platform/text.h"
#include "platform/uri.h"

namespace dirizada::proxy {
namespace {

void debugLine(const std::string& line) {
  if (SetupProxy::debug()) std::fprintf(stderr, "%s\n", line.c_str());
}

bool isPasswordProperty(std::string_view name) { return name == "http.proxyPassword" || name == "https.proxyPassword"; }

// An entry without an "active" element counts as active; otherwise only "true", in any letter
// case, does.
bool isActive(const SetupProxy::Handler::Proxy& proxy) {
  const auto active = proxy.find("active");
  return active == proxy.end() || platform::equalsIgnoringAsciiCase(active->second, "true");
}

// A missing element gives none, whereas an empty element gives an empty text, and
// setProxyProperties treats the two differently.
Value entry(const SetupProxy::Handler::Proxy& proxy, const std::string& key) {
  const auto found = proxy.find(key);
  return found == proxy.end() ? Value() : Value(found->second);
}

// A record without a user never matches, and neither does one without a host, as an empty optional
// is unequal to any text. Ports are compared as text, hence the conversion in the caller.
bool matches(const ProxyAuthenticator::Record& record, std::string_view protocol, std::string_view host,
             const std::string& port) {
  return record.user && record.protocol == protocol && record.host == host && record.port == port;
}

}  // namespace

std::optional<std::pair<std::string, std::string>> ProxyAuthenticator::getPasswordAuthentication(
    std::string_view protocol, std::string_view host, int port) const {
  const std::string portText = std::to_string(port);
  debugLine("dirizada-proxy, Authenticator.getPasswordAuthentication:");
  debugLine("  protocol=" + std::string(protocol));
  debugLine("  host=" + std::string(host));
  debugLine("  port=" + portText);
  // The http record is asked first, so it wins when both describe the same proxy. A missing
  // password is answered as an empty one.
  for (const Record* record : {&http_, &https_}) {
    if (matches(*record, protocol, host, portText)) return std::pair{*record->user, record->password.value_or("")};
  }
  return std::nullopt;
}

void SetupProxy::Handler::startDocument() { *this = Handler(); }

// Each distance is -1 outside its element, 0 directly inside it, and n when n further elements are
// open below it. Opening settings, proxies, proxy and host in turn gives settings 3, proxies 2 and
// proxy 1. A "proxies" element counts only as a direct child of "settings", and "proxy" only
// directly below "proxies".
void SetupProxy::Handler::startElement(std::string_view name, const Attributes&) {
  if (settingsDistance_ < 0) {
    if (name == "settings") settingsDistance_ = 0;
  } else if (settingsDistance_ == 0 && proxiesDistance_ < 0) {
    if (name == "proxies") proxiesDistance_ = 0;
    settingsDistance_ = 1;
  } else if (proxiesDistance_ == 0 && proxyDistance_ < 0) {
    if (name == "proxy") proxyDistance_ = 0;
    ++proxiesDistance_;
    ++settingsDistance_;
  } else {
    // At distance 0 the element being opened is a direct child of the proxy, so its name becomes
    // the key and its text starts empty.
    if (proxyDistance_ == 0) {
      proxyKey_ = std::string(name);
      proxyValue_.clear();
    }
    for (int* distance : {&settingsDistance_, &proxiesDistance_, &proxyDistance_}) {
      if (*distance >= 0) ++*distance;
    }
  }
}

void SetupProxy::Handler::characters(std::string_view text) {
  // A parser may deliver one text in several pieces, so they are appended. Text nested deeper than
  // a direct child is ignored.
  if (proxyDistance_ == 1) proxyValue_ += text;
}

void SetupProxy::Handler::endElement(std::string_view name) {
  // The distances still describe the element being closed, so values are stored before leave()
  // changes them.
  if (proxyDistance_ == 1) {
    current_[proxyKey_] = proxyValue_;
    proxyKey_.clear();
    proxyValue_.clear();
  }
  // Distance 1 means a direct child of "proxies" is closing. One that is not a "proxy" adds an
  // empty map, which setupPropertiesFrom passes over for want of a host.
  if (proxiesDistance_ == 1) {
    proxies_.push_back(std::move(current_));
    current_.clear();
  }
  // Undoes one step of startElement: a distance of 0 returns to -1 on the element's own end tag,
  // and a larger one shrinks by one.
  const auto leave = [&](int& distance, std::string_view element) {
    if (distance == 0 && name == element) {
      distance = -1;
    } else if (distance >= 1) {
      --distance;
    }
  };
  leave(proxyDistance_, "proxy");
  leave(proxiesDistance_, "proxies");
  leave(settingsDistance_, "settings");
}

namespace {

// -1 while undecided, else 0 or 1.
std::atomic<int> debugSwitch{-1};

}  // namespace

bool SetupProxy::debug() {
  int state = debugSwitch.load(std::memory_order_acquire);
  if (state < 0) {
    const Value value = platform::Properties::process().get("dirizada.proxy-setup.debug");
    const int read = value && platform::equalsIgnoringAsciiCase(*value, "true") ? 1 : 0;
    // A decision made meanwhile (the first read, or setDebug) stands.
    state = debugSwitch.compare_exchange_strong(state, read, std::memory_order_acq_rel) ? read : state;
  }
  return state == 1;
}

// Overrides an earlier decision, whether it was read from the property or set here.
void SetupProxy::setDebug(bool on) { debugSwitch.store(on ? 1 : 0, std::memory_order_release); }

bool SetupProxy::setup() {
  setupProperties();
  return setupAuthenticator();
}

// The first value present wins, and both environment variables come before both properties. With
// none of them and a home of "/home/u", the result is "/home/u/.m2/settings.xml".
std::filesystem::path SetupProxy::settingsFile() {
  const auto& properties = platform::Properties::process();
  Value directory = platform::getEnv("DIRIZADA_MAVEN_HOME");
  if (!directory) directory = platform::getEnv("MAVEN_HOME");
  if (!directory) directory = properties.get("dirizada.maven.home");
  if (!directory) directory = properties.get("maven.home");
  if (!directory) directory = properties.getOr("user.home", "") + "/.m2";
  return std::filesystem::path(*directory) / "settings.xml";
}

void SetupProxy::setupProperties() {
  const std::filesystem::path file = settingsFile();
  std::error_code error;
  // The error code form makes a path that cannot be examined count as not found instead of
  // throwing.
  if (std::filesystem::is_regular_file(file, error)) {
    debugLine("dirizada-proxy, found " + file.string());
    setupPropertiesFrom(file);
  } else {
    debugLine("dirizada-proxy, not found:" + file.string());
  }
}

void SetupProxy::setupPropertiesFrom(const std::filesystem::path& file) {
  Handler handler;
  // Called by hand so that parsing starts from a fresh handler state.
  handler.startDocument();
  // The resolver's XML layer: external entities and DTDs are never loaded.
  core::xml::parseWithExpat(platform::decodeUtf8Replacing(platform::readFile(file)), handler, {});
  // One active proxy is taken whole: fields of several entries never mix.
  bool applied = false;
  for (const Handler::Proxy& proxy : handler.getProxies()) {
    debugLine("dirizada-proxy, in map:");
    for (const auto& [key, value] : proxy) debugLine("  " + key + "=" + (key == "password" ? "****" : value));
    const Value host = entry(proxy, "host");
    // The loop goes on after one entry is applied so that the remaining ones still appear in the
    // diagnostic lines. An active entry without a host does not stop a later one from being taken.
    if (applied || !isActive(proxy) || !host) continue;
    setProxyProperties(entry(proxy, "protocol"), *host, entry(proxy, "port"), entry(proxy, "username"),
                       entry(proxy, "password"), entry(proxy, "nonProxyHosts"));
    applied = true;
  }
}

void SetupProxy::setProxyProperties(const Value& address, const Value& user, const Value& password) {
  if (!address || address->empty()) return;
  // Both failures below quote this masked form, so a password inside the address stays out of the
  // messages.
  const std::string shown = util::maskUrlUserInfo(*address);
  const auto uri = platform::Uri::tryParse(*address);
  if (!uri) throw platform::Failure(platform::kUriSyntaxException, "Malformed proxy address " + shown);
  if (!uri->host || uri->host->empty() || !uri->scheme) {
    throw platform::Failure(platform::kIllegalArgumentException, "Proxy address " + shown + " names no host");
  }
  // A port in the address wins; without one, scheme "https" gives 443 and any other scheme 80.
  const int port = uri->port >= 0 ? uri->port : *uri->scheme == "https" ? 443 : 80;
  // A value the user set for the hosts reached directly stays.
  const Value nonProxyHosts =
      platform::Properties::process().get("http.nonProxyHosts") ? Value() : Value(std::string());
  setProxyProperties(uri->scheme, *uri->host, std::to_string(port), user, password, nonProxyHosts);
}

void SetupProxy::setProxyProperties(const Value& protocol, const std::string& host, const Value& port,
                                    const Value& user, const Value& password, const Value& nonProxyHosts) {
  setupTunnelingProp();
  const std::string scheme = protocol.value_or("http");
  // One proxy serves both protocols, so each value is written under two names. None leaves the
  // existing properties untouched, so a user or password set earlier survives a call that brings
  // none.
  const auto both = [](const char* suffix, const Value& value) {
    if (!value) return;
    setProperty(std::string("http.") + suffix, *value);
    setProperty(std::string("https.") + suffix, *value);
  };
  both("proxyProtocol", scheme);
  both("proxyHost", host);
  both("proxyPort", port);
  both("proxyUser", user);
  both("proxyPassword", password);
  if (nonProxyHosts) setProperty("http.nonProxyHosts", *nonProxyHosts);
}

bool SetupProxy::setupAuthenticator() {
  const auto& properties = platform::Properties::process();
  // Host, user and password stay none when unset, which the check in the next overload depends on;
  // only protocol and port have defaults.
  const auto record = [&](const std::string& prefix, const char* protocol, const char* port) {
    return ProxyAuthenticator::Record{properties.getOr(prefix + ".proxyProtocol", protocol),
                                      properties.get(prefix + ".proxyHost"),
                                      properties.getOr(prefix + ".proxyPort", port),
                                      properties.get(prefix + ".proxyUser"), properties.get(prefix + ".proxyPassword")};
  };
  return setupAuthenticator(record("http", "http", "80"), record("https", "https", "443"));
}

bool SetupProxy::setupAuthenticator(const ProxyAuthenticator::Record& http, const ProxyAuthenticator::Record& https) {
  // Host and user must come from the same record; a host in one and a user in the other is not
  // enough. A password is not required. On false, an authenticator installed earlier stays in
  // place.
  if (!(http.host && http.user) && !(https.host && https.user)) return false;
  setupTunnelingProp();
  const auto authenticator = std::make_shared<const ProxyAuthenticator>(http, https);
  // The callback holds a shared pointer by value because it is used after this function has
  // returned.
  platform::setProxyAuthenticator(std::make_shared<const platform::ProxyAuthenticator>(
      [authenticator](std::string_view protocol, std::string_view host, int port) {
        return authenticator->getPasswordAuthentication(protocol, host, port);
      }));
  return true;
}

void SetupProxy::setProperty(std::string_view name, std::string_view value) {
  debugLine("dirizada-proxy: setProperty(" + std::string(name) + ", " +
            (isPasswordProperty(name) ? std::string("****") : std::string(value)) + ")");
  platform::Properties::process().set(name, value);
}

void SetupProxy::setupTunnelingProp() {
  auto& properties = platform::Properties::process();
  // An existing value is kept, which makes the repeated calls from both set-up steps harmless.
  if (!properties.get("jdk.http.auth.tunneling.disabledSchemes")) {
    properties.set("jdk.http.auth.tunneling.disabledSchemes", "");
  }
}

}  // namespace dirizada::proxy
