// TLS is always verified: against the system's store, or against the JVM
// trust store the properties name, and then against nothing else.

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "platform/http.h"
#include "platform/properties.h"
#include "support/http_test_server.h"
#include "support/test_pki.h"

namespace platform {
namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

// Shares one set of test certificates across the suite, made before the first test and deleted
// after the last. The trust settings are process-wide properties, so TearDown removes them after
// each test; otherwise the next one would start with the previous store instead of the system's.
class Https : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pki_ = new testing_support::TestPki(); }
  static void TearDownTestSuite() {
    delete pki_;
    pki_ = nullptr;
  }
  void TearDown() override {
    Properties::process().remove("javax.net.ssl.trustStore");
    Properties::process().remove("javax.net.ssl.trustStorePassword");
  }
  // Without a password the property is left untouched, not cleared, so a test without one depends
  // on no earlier call having set it.
  static void trust(const std::string& store, std::optional<std::string> password) {
    Properties::process().set("javax.net.ssl.trustStore", store);
    if (password) Properties::process().set("javax.net.ssl.trustStorePassword", *password);
  }
  // The failure type of a request to the test server, or "" when it succeeds.
  std::string outcome() {
    HttpTestServer server([](const auto&) { return HttpReply::ok("secret page"); }, pki_->serverIdentity());
    try {
      auto connection = openHttpConnection(server.url("/x"));
      // "status" marks an answer other than 200: the handshake went through, which separates it
      // from the failure types returned below.
      return connection->responseCode() == 200 ? "" : "status";
    } catch (const Failure& failure) {
      return failure.typeName();
    }
  }

  static testing_support::TestPki* pki_;
};

testing_support::TestPki* Https::pki_ = nullptr;

// No trust store is named here, so the system's store decides, and it does not know the test CA.
TEST_F(Https, UnknownCaIsRefusedByTheSystemStore) { EXPECT_EQ(outcome(), kSslHandshakeException); }

TEST_F(Https, TrustStoreOfEitherTypeIsUsed) {
  for (const char* type : {"JKS", "PKCS12"}) {
    SCOPED_TRACE(type);
    trust(pki_->trustStore(type, pki_->caCertificate(), "changeit"), "changeit");
    EXPECT_EQ(outcome(), "");
  }
}

TEST_F(Https, JksStoreReadsWithoutPassword) {
  trust(pki_->trustStore("JKS", pki_->caCertificate(), "changeit"), std::nullopt);
  EXPECT_EQ(outcome(), "");
}

TEST_F(Https, StoreWithoutTheServersCaRefusesIt) {
  for (const char* type : {"JKS", "PKCS12"}) {
    SCOPED_TRACE(type);
    // The store is readable and its password is right; only the CA inside differs. The refusal
    // therefore comes from checking the certificate, not from loading the store.
    trust(pki_->trustStore(type, pki_->otherCaCertificate(), "changeit"), "changeit");
    EXPECT_EQ(outcome(), kSslHandshakeException);
  }
}

// Covers a wrong password for both store types, a path with no file, and a file that is no key
// store. Which failure results is left open, but neither a 200 nor another status may come back,
// since both would mean the server was accepted.
TEST_F(Https, UnusableStoreFailsWithoutFallingBack) {
  testing_support::TempDir dir;
  const struct {
    const char* name;
    std::string store;
    std::optional<std::string> password;
  } cases[] = {
      {"jksWrongPassword", pki_->trustStore("JKS", pki_->caCertificate(), "changeit"), "wrong-one"},
      {"pkcs12WrongPassword", pki_->trustStore("PKCS12", pki_->caCertificate(), "changeit"), "wrong-one"},
      {"missing", dir.file("none.jks"), "changeit"},
      {"notAStore", dir.write("junk", "not a key store").string(), "changeit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trust(c.store, c.password);
    const std::string failure = outcome();
    EXPECT_NE(failure, "");
    EXPECT_NE(failure, "status");
  }
}

}  // namespace
}  // namespace platform
