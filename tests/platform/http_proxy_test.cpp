// Requests go through the proxy the property store names, and no other: a
// proxy that demands credentials gets them from the process-wide callback.

#include "http_proxy_fixture.h"
#include "platform/proxy_selection.h"
#include "support/http_test_server.h"

namespace platform {
namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

TEST_F(HttpProxy, DemandedCredentialsAreSentAfterThe407) {
  HttpTestServer server([](const auto&) { return HttpReply::ok("relayed"); });
  useProxy("http");
  answerProxy();
  auto connection = openHttpConnection(server.url("/a"));
  EXPECT_EQ(body(*connection), "relayed");
  // Asked first without credentials, and with them once the proxy demanded
  // them. (Wine's WinHTTP asks once more without them before it sends them.)
  const auto seen = proxy_.requests();
  ASSERT_GE(seen.size(), 2u);
  ASSERT_LE(seen.size(), 3u);
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_FALSE(seen[i].authorized) << i;
  EXPECT_TRUE(seen.back().authorized);
  EXPECT_EQ(seen.back().target, server.url("/a"));
  EXPECT_FALSE(server.requests().at(0).header("Proxy-Authorization"));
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
