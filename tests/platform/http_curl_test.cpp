#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/http.h"
#include "support/http_test_server.h"

namespace platform {
namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

// A process that never sends a request never maps libcurl and what it needs.
// Each test runs in a process of its own, so this one starts without it.
TEST(HttpConnection, LibcurlIsLoadedWhenTheFirstRequestIsSent) {
  const auto loaded = [] { return dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD) != nullptr; };
  HttpTestServer server([](const auto&) { return HttpReply::ok("hello"); });
  auto connection = openHttpConnection(server.url("/a"));
  EXPECT_FALSE(loaded());
  EXPECT_EQ(connection->responseCode(), 200);
  EXPECT_TRUE(loaded());
}

}  // namespace
}  // namespace platform
