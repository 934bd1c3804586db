// TLS on Windows is verified against the system's store, or against the JVM
// trust store the properties name, and then against nothing else. The TLS
// server and its certificates come from the Linux side of the run
// (https_windows_run.sh): BROD_TEST_TLS_PORT is a server for 127.0.0.1 whose
// certificate the test CA signed, BROD_TEST_PKI the folder of the trust
// stores ("ca" trusts that CA, "other" another one; both "changeit").

#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>

#include "platform/env.h"
#include "platform/failure.h"
#include "platform/http.h"
#include "platform/properties.h"

namespace platform {
namespace {

// Wine imports no PKCS12 file that holds certificates alone, which is what
// keytool writes for a trust store, so those stores are tried on Windows only.
bool pkcs12Imports() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr; }

class HttpsOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<std::string> port = getEnv("BROD_TEST_TLS_PORT");
    const std::optional<std::string> pki = getEnv("BROD_TEST_PKI");
    ASSERT_TRUE(port && pki) << "run through https_windows_run.sh";
    url_ = "https://127.0.0.1:" + *port + "/";
    pki_ = *pki;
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.store && c.store->ends_with("PKCS12") && !pkcs12Imports()) continue;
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

}  // namespace
}  // namespace platform
