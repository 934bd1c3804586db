// TLS requests through the proxy: a tunnel the proxy authenticates, and
// never one the environment names.

#include "http_proxy_fixture.h"
#include "support/environment_variables.h"
#include "support/http_test_server.h"
#include "support/test_pki.h"

namespace platform {
namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

TEST_F(HttpProxy, HttpsGoesThroughAnAuthenticatedTunnel) {
  testing_support::TestPki pki;
  // The server's certificate is signed by a CA made for the test, so the trust store must be named
  // before the connection is used, or the handshake inside the tunnel would be refused.
  Properties::process().set("javax.net.ssl.trustStore", pki.trustStore("PKCS12", pki.caCertificate(), "changeit"));
  Properties::process().set("javax.net.ssl.trustStorePassword", "changeit");
  HttpTestServer server([](const auto&) { return HttpReply::ok("tunnelled"); }, pki.serverIdentity());
  useProxy("https");
  answerProxy();
  auto connection = openHttpConnection(server.url("/a"));
  EXPECT_EQ(body(*connection), "tunnelled");
  const auto seen = proxy_.requests();
  // The proxy sees two requests, and the second is the CONNECT that carries credentials. The GET
  // travels encrypted inside the tunnel, so it never appears in this record.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].method, "CONNECT");
  EXPECT_TRUE(seen[1].authorized);
}

TEST_F(HttpProxy, ProxyVariablesOfTheEnvironmentAreIgnored) {
  testing_support::TestPki pki;
  Properties::process().set("javax.net.ssl.trustStore", pki.trustStore("JKS", pki.caCertificate(), "changeit"));
  HttpTestServer plain([](const auto&) { return HttpReply::ok("plain"); });
  HttpTestServer secure([](const auto&) { return HttpReply::ok("secure"); }, pki.serverIdentity());
  // The proxy is ready to answer, so an empty record at the end means it was not asked, rather
  // than that it failed.
  answerProxy();
  const std::string address = "http://127.0.0.1:" + std::to_string(proxy_.port());
  const char* variables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  for (const char* name : variables) testing_support::setVariable(name, address);
  // An empty no_proxy exempts no host, so an exemption inherited from the environment cannot be
  // what keeps the requests away from the proxy.
  testing_support::setVariable("no_proxy", "");
  std::string plainBody, secureBody;
  {
    // Both exchanges finish, and their connections are destroyed, while the variables are still
    // set.
    auto connection = openHttpConnection(plain.url("/a"));
    plainBody = body(*connection);
    auto tls = openHttpConnection(secure.url("/a"));
    secureBody = body(*tls);
  }
  for (const char* name : variables) testing_support::unsetVariable(name);
  testing_support::unsetVariable("no_proxy");
  EXPECT_EQ(plainBody, "plain");
  EXPECT_EQ(secureBody, "secure");
  EXPECT_TRUE(proxy_.requests().empty());
}

}  // namespace
}  // namespace platform
