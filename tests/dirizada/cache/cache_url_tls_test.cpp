// Redirects between HTTP and HTTPS, against a TLS test server (OpenSSL's,
// which the Windows test build has not).

#include <gtest/gtest.h>

#include "dirizada/cache/connection_builder.h"
#include "platform/properties.h"
#include "support/http_test_server.h"
#include "support/test_pki.h"

namespace dirizada::cache {
namespace {

using testing_support::HttpReply;
using testing_support::HttpRequest;
using testing_support::HttpTestServer;

// The servers up and down redirect across the two schemes, to secure and plain respectively. A
// direction that is not enabled is no failure: the caller gets the 302 itself.
TEST(CacheUrl, TlsRedirectsUnderEachFlag) {
  testing_support::TestPki pki;
  // Trust settings are process-wide properties and have to be in place before the TLS connections
  // below, or the test authority would be unknown to them.
  platform::Properties::process().set("javax.net.ssl.trustStore",
                                      pki.trustStore("PKCS12", pki.caCertificate(), "changeit"));
  platform::Properties::process().set("javax.net.ssl.trustStorePassword", "changeit");
  HttpTestServer secure([](const HttpRequest&) { return HttpReply::ok("secure"); }, pki.serverIdentity());
  HttpTestServer plain([](const HttpRequest&) { return HttpReply::ok("plain"); });
  // The handler asks secure for its address on each request, so secure must exist before this
  // server and outlive it.
  HttpTestServer up([&](const HttpRequest&) { return HttpReply::redirect(302, secure.url("/s")); });
  HttpTestServer down([&](const HttpRequest&) { return HttpReply::redirect(302, plain.url("/p")); },
                      pki.serverIdentity());
  for (const bool follow : {false, true}) {
    SCOPED_TRACE(follow);
    auto upward = ConnectionBuilder::apply(up.url("/u")).withFollowHttpToHttpsRedirections(follow).connection();
    EXPECT_EQ(upward->responseCode(), follow ? 200 : 302);
    auto downward = ConnectionBuilder::apply(down.url("/d")).withFollowHttpsToHttpRedirections(follow).connection();
    EXPECT_EQ(downward->responseCode(), follow ? 200 : 302);
    // Each flag covers its own direction only.
    auto other = ConnectionBuilder::apply(down.url("/d")).withFollowHttpToHttpsRedirections(follow).connection();
    EXPECT_EQ(other->responseCode(), 302);
  }
  // Only the round with follow set reaches each target; the crosswise attempt stops at the 302 and
  // adds no request to plain.
  EXPECT_EQ(secure.requests().size(), 1u);
  EXPECT_EQ(plain.requests().size(), 1u);
}

}  // namespace
}  // namespace dirizada::cache
