// Requests go through the proxy the property store names, and no other: a
// proxy that demands credentials gets them from the process-wide callback.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/failure.h"
#include "platform/http.h"
#include "platform/properties.h"
#include "platform/proxy_selection.h"
#include "support/forward_proxy.h"
#include "support/http_test_server.h"
#include "support/test_pki.h"

namespace platform {
namespace {

using testing_support::ForwardProxy;
using testing_support::HttpReply;
using testing_support::HttpTestServer;

constexpr const char* kProxyProperties[] = {"http.proxyHost",
                                            "http.proxyPort",
                                            "https.proxyHost",
                                            "https.proxyPort",
                                            "http.nonProxyHosts",
                                            "javax.net.ssl.trustStore",
                                            "javax.net.ssl.trustStorePassword"};

std::string body(UrlConnection& connection) {
  std::string all;
  char buffer[4096];
  for (std::ptrdiff_t count; (count = connection.inputStream().read(buffer, sizeof buffer)) >= 0;) {
    all.append(buffer, static_cast<std::size_t>(count));
  }
  return all;
}

class HttpProxy : public ::testing::Test {
 protected:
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
    const int port = proxy_.port();
    setProxyAuthenticator(std::make_shared<const ProxyAuthenticator>(
        [port](std::string_view protocol, std::string_view host,
               int asked) -> std::optional<std::pair<std::string, std::string>> {
          if (protocol == "http" && host == "127.0.0.1" && asked == port) return std::pair{"proxy-user", "proxy-pw"};
          return std::nullopt;
        }));
  }

  ForwardProxy proxy_{"proxy-user", "proxy-pw"};
};

TEST_F(HttpProxy, DemandedCredentialsAreSentAfterThe407) {
  HttpTestServer server([](const auto&) { return HttpReply::ok("relayed"); });
  useProxy("http");
  answerProxy();
  auto connection = openHttpConnection(server.url("/a"));
  EXPECT_EQ(body(*connection), "relayed");
  const auto seen = proxy_.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].authorized);
  EXPECT_TRUE(seen[1].authorized);
  EXPECT_EQ(seen[1].target, server.url("/a"));
  EXPECT_FALSE(server.requests().at(0).header("Proxy-Authorization"));
}

TEST_F(HttpProxy, HttpsGoesThroughAnAuthenticatedTunnel) {
  testing_support::TestPki pki;
  Properties::process().set("javax.net.ssl.trustStore", pki.trustStore("PKCS12", pki.caCertificate(), "changeit"));
  Properties::process().set("javax.net.ssl.trustStorePassword", "changeit");
  HttpTestServer server([](const auto&) { return HttpReply::ok("tunnelled"); }, pki.serverIdentity());
  useProxy("https");
  answerProxy();
  auto connection = openHttpConnection(server.url("/a"));
  EXPECT_EQ(body(*connection), "tunnelled");
  const auto seen = proxy_.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].method, "CONNECT");
  EXPECT_TRUE(seen[1].authorized);
}

TEST_F(HttpProxy, WithoutCredentialsThe407IsTheAnswer) {
  HttpTestServer server([](const auto&) { return HttpReply::ok("relayed"); });
  useProxy("http");
  auto connection = openHttpConnection(server.url("/a"));
  EXPECT_EQ(connection->responseCode(), 407);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpProxy, NonProxyHostsAndTheJvmDefaultAreReachedDirectly) {
  HttpTestServer server([](const auto&) { return HttpReply::ok("direct"); });
  useProxy("http");
  for (const char* nonProxy : std::initializer_list<const char*>{"127.0.0.1", "localhost|127.*", nullptr}) {
    if (nonProxy) {
      Properties::process().set("http.nonProxyHosts", nonProxy);
    } else {
      Properties::process().remove("http.nonProxyHosts");
    }
    auto connection = openHttpConnection(server.url("/a"));
    EXPECT_EQ(body(*connection), "direct");
  }
  EXPECT_TRUE(proxy_.requests().empty());
}

TEST_F(HttpProxy, ProxyVariablesOfTheEnvironmentAreIgnored) {
  testing_support::TestPki pki;
  Properties::process().set("javax.net.ssl.trustStore", pki.trustStore("JKS", pki.caCertificate(), "changeit"));
  HttpTestServer plain([](const auto&) { return HttpReply::ok("plain"); });
  HttpTestServer secure([](const auto&) { return HttpReply::ok("secure"); }, pki.serverIdentity());
  answerProxy();
  const std::string address = "http://127.0.0.1:" + std::to_string(proxy_.port());
  const char* variables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  for (const char* name : variables) ::setenv(name, address.c_str(), 1);
  ::setenv("no_proxy", "", 1);
  std::string plainBody, secureBody;
  {
    auto connection = openHttpConnection(plain.url("/a"));
    plainBody = body(*connection);
    auto tls = openHttpConnection(secure.url("/a"));
    secureBody = body(*tls);
  }
  for (const char* name : variables) ::unsetenv(name);
  ::unsetenv("no_proxy");
  EXPECT_EQ(plainBody, "plain");
  EXPECT_EQ(secureBody, "secure");
  EXPECT_TRUE(proxy_.requests().empty());
}

TEST(ProxySelection, NonProxyHostPatterns) {
  const struct {
    const char* patterns;
    const char* host;
    bool direct;
  } cases[] = {
      {"localhost|127.*|[::1]", "127.0.0.1", true},
      {"*.example.com", "repo.EXAMPLE.com", true},
      {"*.example.com", "example.com", false},
      {"repo.example.com", "repo.example.com", true},
      {"repo.example.com", "other.example.com", false},
      {"", "anything", false},
      {"a| b |c", "b", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.patterns) + " " + c.host);
    EXPECT_EQ(matchesNonProxyHosts(c.patterns, c.host), c.direct);
  }
}

}  // namespace
}  // namespace platform
