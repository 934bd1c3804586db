// TLS on Windows is verified against the system's store, or against the JVM
// trust store the properties name, and then against nothing else. The TLS
// server and its certificates come from the Linux side of the run
// (https_windows_run.sh): BROD_TEST_TLS_PORT is a server for 127.0.0.1 whose
// certificate the test CA signed, BROD_TEST_PKI the folder of the trust
// stores ("ca" trusts that CA, "other" another one; both "changeit"; the
// "-with-key" ones hold the CA's key too). The tunnel through a proxy is
// the in-process forward proxy's.

#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>

#include "http_proxy_fixture.h"
#include "platform/env.h"
#include "platform/failure.h"
#include "platform/http.h"
#include "platform/properties.h"

namespace platform {
namespace {

// Wine's PFXImportCertStore (GnuTLS's PKCS12 reader underneath) refuses a
// PKCS12 file that holds certificates without a key ("The requested data
// were not available"), which is what keytool writes for a trust store. So
// keytool's PKCS12 stores are tried on Windows itself; under Wine the
// PKCS12 road is tried with stores that also hold the CA's key.
bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
bool keyless(const std::optional<std::string>& store) {
  return store && store->ends_with(".PKCS12") && store->find("-with-key") == std::string::npos;
}

// The Linux side's server and the folder of its trust stores.
struct TestServer {
  std::string port;
  std::string pki;
  std::string url(const std::string& host = "127.0.0.1") const { return "https://" + host + ":" + port + "/"; }
};
std::optional<TestServer> testServer() {
  const std::optional<std::string> port = getEnv("BROD_TEST_TLS_PORT");
  const std::optional<std::string> pki = getEnv("BROD_TEST_PKI");
  if (!port || !pki) return std::nullopt;
  return TestServer{*port, *pki};
}

class HttpsOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto server = testServer();
    ASSERT_TRUE(server) << "run through https_windows_run.sh";
    url_ = server->url();
    pki_ = server->pki;
  }
  void TearDown() override {
    Properties::process().remove("javax.net.ssl.trustStore");
    Properties::process().remove("javax.net.ssl.trustStorePassword");
  }
  // The failure type of a request to the test server, or "" when it succeeds.
  std::string outcome(const std::optional<std::string>& store, const std::optional<std::string>& password) {
    if (store) Properties::process().set("javax.net.ssl.trustStore", pki_ + "\\" + *store);
    if (password) Properties::process().set("javax.net.ssl.trustStorePassword", *password);
    try {
      auto connection = openHttpConnection(url_);
      return connection->responseCode() == 200 ? "" : "status " + std::to_string(connection->responseCode());
    } catch (const Failure& failure) {
      return failure.typeName();
    }
  }

  std::string url_;
  std::string pki_;
};

TEST_F(HttpsOnWindows, TheStoreDecidesAndNothingElse) {
  const std::string refused(kSslHandshakeException);
  const struct {
    const char* name;
    std::optional<std::string> store;
    std::optional<std::string> password;
    std::string expected;
  } cases[] = {
      {"systemStoreKnowsNoTestCa", std::nullopt, std::nullopt, refused},
      {"jks", "ca.JKS", "changeit", ""},
      {"jksWithoutPassword", "ca.JKS", std::nullopt, ""},
      {"pkcs12", "ca.PKCS12", "changeit", ""},
      {"jksOfAnotherCa", "other.JKS", "changeit", refused},
      {"pkcs12OfAnotherCa", "other.PKCS12", "changeit", refused},
      {"pkcs12WithAKey", "ca-with-key.PKCS12", "changeit", ""},
      {"pkcs12WithAKeyOfAnotherCa", "other-with-key.PKCS12", "changeit", refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (keyless(c.store) && underWine()) continue;
    EXPECT_EQ(outcome(c.store, c.password), c.expected);
    TearDown();
  }
}

TEST_F(HttpsOnWindows, UnusableStoreFailsWithoutFallingBack) {
  const struct {
    const char* name;
    const char* store;
    const char* password;
  } cases[] = {
      {"jksWrongPassword", "ca.JKS", "wrong-one"},
      {"pkcs12WrongPassword", "ca.PKCS12", "wrong-one"},
      {"pkcs12WithAKeyWrongPassword", "ca-with-key.PKCS12", "wrong-one"},
      {"missing", "none.jks", "changeit"},
      {"notAStore", "ca.pem", "changeit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string failure = outcome(c.store, c.password);
    EXPECT_NE(failure, "");
    EXPECT_FALSE(failure.starts_with("status"));
    TearDown();
  }
}

// Through a proxy the request goes in a tunnel, and the server's
// certificate is checked as without one. The server is named "localhost":
// Wine's WinHTTP opens no tunnel when the server's host name is the
// proxy's (127.0.0.1), whatever the ports, and speaks TLS to the proxy.
void expectTunnelledAndVerified(const testing_support::ForwardProxy& proxy, bool asksCredentials) {
  const auto server = testServer();
  ASSERT_TRUE(server) << "run through https_windows_run.sh";
  const std::string url = server->url("localhost");
  Properties& properties = Properties::process();
  properties.set("https.proxyHost", "127.0.0.1");
  properties.set("https.proxyPort", std::to_string(proxy.port()));
  properties.set("http.nonProxyHosts", "");
  const struct {
    const char* store;
    std::string expected;
  } cases[] = {{"ca.JKS", ""}, {"other.JKS", std::string(kSslHandshakeException)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.store);
    properties.set("javax.net.ssl.trustStore", server->pki + "\\" + c.store);
    const std::size_t before = proxy.requests().size();
    std::string outcome;
    try {
      // The status is the server's own (the proxy answers CONNECT alone).
      // The body is not read: this server does not end its answer for
      // Wine's WinHTTP, which then waits out its time limit.
      auto connection = openHttpConnection(url);
      outcome = connection->responseCode() == 200 ? "" : "status " + std::to_string(connection->responseCode());
    } catch (const Failure& failure) {
      outcome = failure.typeName();
    }
    EXPECT_EQ(outcome, c.expected);
    // Every attempt is a tunnel to the server; where credentials are asked
    // for, only the last attempt carries them (the first, when the system
    // keeps them from an earlier answer).
    const auto seen = proxy.requests();
    if (asksCredentials) {
      ASSERT_GT(seen.size(), before);
    } else {
      ASSERT_EQ(seen.size() - before, 1u);
    }
    for (std::size_t i = before; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].method, "CONNECT");
      EXPECT_EQ("https://" + seen[i].target + "/", url);
      EXPECT_EQ(seen[i].authorized, !asksCredentials || i + 1 == seen.size()) << i;
    }
  }
}

TEST_F(HttpProxy, HttpsGoesThroughAnOpenTunnelAndIsVerified) {
  const testing_support::ForwardProxy open;
  expectTunnelledAndVerified(open, false);
}

TEST_F(HttpProxy, HttpsGoesThroughAnAuthenticatedTunnelAndIsVerified) {
  if (underWine()) {
    GTEST_SKIP() << "Wine's WinHTTP reads the proxy's 407 answer to its CONNECT, then starts TLS on that "
                    "connection instead of answering the 407";
  }
  answerProxy();
  expectTunnelledAndVerified(proxy_, true);
}

}  // namespace
}  // namespace platform
