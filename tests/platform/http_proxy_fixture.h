/*
 * Sends a test's requests through a local proxy by changing state of the whole process: the
 * property store and the proxy authenticator. A test calls useProxy before it opens a connection,
 * and answerProxy too if the proxy's demand is to be met. TearDown undoes both, so that later
 * tests in the same process start clean.
 */
#pragma once
// A forward proxy that demands credentials, the properties that name it,
// and the process's authenticator that answers it: what the proxy tests of
// plain and TLS requests share.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/http.h"
#include "platform/properties.h"
#include "support/forward_proxy.h"

namespace platform {

inline constexpr const char* kProxyProperties[] = {"http.proxyHost",
                                                   "http.proxyPort",
                                                   "https.proxyHost",
                                                   "https.proxyPort",
                                                   "http.nonProxyHosts",
                                                   "javax.net.ssl.trustStore",
                                                   "javax.net.ssl.trustStorePassword"};

// Reads until a negative count, which marks the end; a count of zero does not stop the loop.
inline std::string body(UrlConnection& connection) {
  std::string all;
  char buffer[4096];
  for (std::ptrdiff_t count; (count = connection.inputStream().read(buffer, sizeof buffer)) >= 0;) {
    all.append(buffer, static_cast<std::size_t>(count));
  }
  return all;
}

class HttpProxy : public ::testing::Test {
 protected:
  // Runs after failed tests too. A property that a test sets must be in the list above to be
  // removed here.
  void TearDown() override {
    for (const char* name : kProxyProperties) Properties::process().remove(name);
    setProxyAuthenticator(nullptr);
  }
  void useProxy(const char* scheme) {
    auto& properties = Properties::process();
    properties.set(std::string(scheme) + ".proxyHost", "127.0.0.1");
    properties.set(std::string(scheme) + ".proxyPort", std::to_string(proxy_.port()));
    // 127.0.0.1 is bypassed by default.
    properties.set("http.nonProxyHosts", "");
  }
  void answerProxy() {
    // The port is copied so that the callback, which the process holds, does not refer to the
    // fixture.
    const int port = proxy_.port();
    setProxyAuthenticator(std::make_shared<const ProxyAuthenticator>(
        [port](std::string_view protocol, std::string_view host,
               int asked) -> std::optional<std::pair<std::string, std::string>> {
          if (protocol == "http" && host == "127.0.0.1" && asked == port) return std::pair{"proxy-user", "proxy-pw"};
          return std::nullopt;
        }));
  }

  // These must equal the pair that answerProxy returns, or the proxy refuses the answer.
  testing_support::ForwardProxy proxy_{"proxy-user", "proxy-pw"};
};

}  // namespace platform
