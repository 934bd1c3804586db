#pragma once
// Certificates for TLS tests, made with the `openssl` command in a temporary
// directory: a test CA, a server certificate it signed for 127.0.0.1 and
// localhost, and an unrelated CA; and JVM trust stores made with `keytool`.

#include <string>

#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace testing_support {

class TestPki {
 public:
  TestPki();
  TestPki(const TestPki&) = delete;
  TestPki& operator=(const TestPki&) = delete;

  TlsIdentity serverIdentity() const;
  /// PEM file of the CA that signed the server certificate.
  std::string caCertificate() const { return dir_.file("ca.pem"); }
  /// PEM file of a CA that signed nothing the server shows.
  std::string otherCaCertificate() const { return dir_.file("other-ca.pem"); }
  /// A new trust store of `type` ("JKS" or "PKCS12") holding the certificate.
  std::string trustStore(const std::string& type, const std::string& certificate, const std::string& password) const;

 private:
  testing_support::TempDir dir_;
};

}  // namespace testing_support
