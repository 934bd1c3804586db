/*
 * Builds throwaway certificates by running command-line tools through the shell, with every file
 * kept in dir_. The constructor makes the two CAs first, because signing the server's request
 * needs the first one's key and certificate. The accessors hand out paths, not contents, so the
 * object must outlive whatever still reads those files.
 */
#include "support/test_pki.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {
namespace {

void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

TestPki::TestPki() {
  const auto at = [&](const char* name) { return quoted(dir_.file(name)); };
  const std::string newKey = "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  // Each round leaves a key and a self-signed certificate, such as ca.key and ca.pem.
  for (const char* ca : {"ca", "other-ca"}) {
    run(newKey + " -x509 -days 2 -subj '/CN=Brod test " + ca + "' -keyout " + at((std::string(ca) + ".key").c_str()) +
        " -out " + at((std::string(ca) + ".pem").c_str()) +
        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
  }
  run(newKey + " -subj /CN=127.0.0.1 -keyout " + at("server.key") + " -out " + at("server.csr"));
  // The names go in at signing, since by default openssl x509 does not copy extensions from the
  // request.
  dir_.write("server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n");
  run("openssl x509 -req -days 2 -in " + at("server.csr") + " -CA " + at("ca.pem") + " -CAkey " + at("ca.key") +
      " -CAcreateserial -extfile " + at("server.ext") + " -out " + at("server.pem"));
}

TlsIdentity TestPki::serverIdentity() const { return {dir_.file("server.pem"), dir_.file("server.key")}; }

std::string TestPki::trustStore(const std::string& type, const std::string& certificate,
                                const std::string& password) const {
  // Shared by all instances, so each call gets a new file name; keytool would add to an existing
  // store.
  static std::atomic<int> counter = 0;
  const std::string store = dir_.file("store-" + std::to_string(counter++) + "." + type);
  run("keytool -importcert -noprompt -alias trusted -file " + quoted(certificate) + " -keystore " + quoted(store) +
      " -storetype " + type + " -storepass " + quoted(password));
  return store;
}

}  // namespace testing_support
