/*
 * Runs the connection code against local HTTP servers and checks both the answer the caller gets
 * and the requests the servers recorded. A test configures a ConnectionBuilder, then opens it with
 * connection() or with connectionMaybePartial(), which also tells whether the body continues an
 * earlier download. Counting requests shows which redirects, repeats and restarts took place, and
 * their headers show when credentials were sent. The closing tests need no server: they cover
 * realm parsing and the builder's text form.
 */
#include "dirizada/cache/cache_url.h"

#include <gtest/gtest.h>

#include <atomic>

#include "dirizada/cache/connection_builder.h"
#include "dirizada/cache/response_status.h"
#include "platform/failure.h"
#include "platform/properties.h"
#include "support/file_url.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace dirizada::cache {
namespace {

using testing_support::HttpReply;
using testing_support::HttpRequest;
using testing_support::HttpTestServer;

// Only a negative count ends the loop, so a read that returns zero bytes is simply followed by
// another.
std::string readAll(platform::UrlConnection& connection) {
  std::string all;
  char buffer[4096];
  for (std::ptrdiff_t count; (count = connection.inputStream().read(buffer, sizeof buffer)) >= 0;) {
    all.append(buffer, static_cast<std::size_t>(count));
  }
  return all;
}

// By default the credentials are not optional, fit no particular realm, may travel over plain HTTP
// and are not passed on after a redirect. With optional set, the first request goes out without
// them.
util::Authentication userAndPassword(bool optional = false, std::optional<std::string> realm = std::nullopt,
                                     bool httpsOnly = false, bool passOnRedirect = false) {
  return util::Authentication("user", "secret", {}, optional, std::move(realm), httpsOnly, passOnRedirect, {});
}

// This must be changed together with the user and password in userAndPassword(), since servers and
// checks compare the whole header value.
const std::string kBasicUserSecret = "Basic dXNlcjpzZWNyZXQ=";

// An error status is returned on the connection, not thrown, and the single recorded request shows
// that nothing was retried, not even after a 500.
TEST(CacheUrl, RequestProfileAndOneRequestForAPlainAnswer) {
  for (const int status : {200, 404, 403, 500}) {
    SCOPED_TRACE(status);
    HttpTestServer server([&](const HttpRequest&) { return HttpReply::withStatus(status).withBody("b"); });
    auto [connection, partial] = ConnectionBuilder::apply(server.url("/a")).connectionMaybePartial();
    EXPECT_FALSE(partial);
    EXPECT_EQ(connection->responseCode(), status);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("User-Agent"), "Dirizada/2.0");
    EXPECT_EQ(requests[0].header("Accept"), "*/*");
    EXPECT_FALSE(requests[0].header("Range"));
    EXPECT_FALSE(requests[0].header("Authorization"));
  }
}

TEST(CacheUrl, StatusesMapToDownloadErrors) {
  const struct {
    HttpReply reply;
    const char* description;
  } cases[] = {
      {HttpReply::withStatus(404), "not found: URL"},
      {HttpReply::withStatus(403), "forbidden: URL"},
      {HttpReply::withStatus(401).header("WWW-Authenticate", "Basic realm=\"Repo\""), "unauthorized: URL (Repo)"},
      {HttpReply::withStatus(503), "retryable server error: URL (HTTP 503)"},
      {HttpReply::redirect(302, "ftp://elsewhere/x"),
       "download error: Redirection of URL (HTTP 302) to "
       "ftp://elsewhere/x not followed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    HttpTestServer server([&](const HttpRequest&) { return c.reply; });
    const std::string url = server.url("/a");
    auto connection = ConnectionBuilder::apply(url).connection();
    // A null pointer means the status is no error, as the 200 answer after the loop confirms.
    const ArtifactErrorPtr error = responseStatusError(*connection, url);
    ASSERT_TRUE(error);
    std::string expected = c.description;
    // The server's address is known only once it runs, so each row holds the word URL, whose first
    // occurrence is replaced here.
    expected.replace(expected.find("URL"), 3, url);
    EXPECT_EQ(error->description(), expected);
  }
  HttpTestServer ok([](const HttpRequest&) { return HttpReply::ok("x"); });
  auto connection = ConnectionBuilder::apply(ok.url("/a")).connection();
  EXPECT_FALSE(responseStatusError(*connection, ok.url("/a")));
  EXPECT_EQ(asKind<NotFound>(std::make_shared<NotFound>("u", true))->permanent(), true);
}

TEST(CacheUrl, RedirectsAreFollowedRelativeAndAbsolute) {
  HttpTestServer target([](const HttpRequest&) { return HttpReply::ok("there"); });
  // The handler refers to target, so target is declared first and outlives this server.
  HttpTestServer server([&](const HttpRequest& request) {
    // A relative location is resolved against the current address: from /a/b, "../x/y" leaves the
    // directory /a/ and arrives at /x/y.
    if (request.target == "/a/b") return HttpReply::redirect(302, "../x/y");
    if (request.target == "/x/y") return HttpReply::redirect(307, target.url("/final"));
    return HttpReply::withStatus(404);
  });
  auto [connection, partial] = ConnectionBuilder::apply(server.url("/a/b")).withMethod("HEAD").connectionMaybePartial();
  EXPECT_EQ(connection->responseCode(), 200);
  // The connection reports the address of the last hop, and the method stays HEAD on every hop,
  // including after the 302.
  EXPECT_EQ(connection->url(), target.url("/final"));
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[1].target, "/x/y");
  EXPECT_EQ(server.requests()[1].method, "HEAD");
  EXPECT_EQ(target.requests().at(0).method, "HEAD");
}

TEST(CacheUrl, RedirectChainUpToTheLimit) {
  // A server with chain(n) redirects /0 to /1 and so on until /n, which answers "end", so n is the
  // exact number of redirects.
  const auto chain = [](int length) {
    return [length](const HttpRequest& request) {
      const int step = std::stoi(request.target.substr(1));
      return step < length ? HttpReply::redirect(301, "/" + std::to_string(step + 1)) : HttpReply::ok("end");
    };
  };
  HttpTestServer exact(chain(20));
  auto connection = ConnectionBuilder::apply(exact.url("/0")).connection();
  EXPECT_EQ(readAll(*connection), "end");
  // Twenty redirects are still allowed: the requests run from /0 to /20, which makes 21.
  EXPECT_EQ(exact.requests().size(), 21u);

  HttpTestServer tooLong(chain(21));
  try {
    ConnectionBuilder::apply(tooLong.url("/0")).connection();
    FAIL() << "followed";
  } catch (const platform::Failure& failure) {
    // The message names the address the caller started from, not the hop where the limit was
    // reached.
    EXPECT_EQ(*failure.message(), "Too many redirections for " + tooLong.url("/0") + " (more than 20 redirections)");
  }
  // The answer from /20 is one redirect too many, so it is refused before /21 is requested.
  EXPECT_EQ(tooLong.requests().size(), 21u);

  HttpTestServer once(chain(1));
  // A limit of 0 makes the first redirect throw instead of handing back the 3xx answer, while an
  // empty limit still follows it.
  EXPECT_THROW(ConnectionBuilder::apply(once.url("/0")).withMaxRedirectionsOpt(0).connection(), platform::Failure);
  EXPECT_NO_THROW(ConnectionBuilder::apply(once.url("/0")).withMaxRedirectionsOpt(std::nullopt).connection());
}

TEST(CacheUrl, RedirectsToOtherSchemesAreNotFollowed) {
  for (const char* location : {"ftp://127.0.0.1/x", "https://127.0.0.1:1/x", "HTTP://127.0.0.1/x"}) {
    SCOPED_TRACE(location);
    HttpTestServer server(HttpTestServer::sequence({HttpReply::redirect(302, location)}));
    auto connection = ConnectionBuilder::apply(server.url("/a")).connection();
    EXPECT_EQ(connection->responseCode(), 302);
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

TEST(CacheUrl, RangeResumption) {
  const struct {
    const char* name;
    HttpReply reply;
    bool partial;
    std::size_t requests;
  } cases[] = {
      {"resumed", HttpReply::withStatus(206).withBody("rest").header("Content-Range", "bytes 100-103/104"), true, 1},
      {"otherRange", HttpReply::withStatus(206).withBody("all").header("Content-Range", "bytes 0-2/3"), false, 2},
      {"unsatisfiable", HttpReply::withStatus(416).header("Content-Range", "bytes */100"), false, 2},
      {"complete", HttpReply::withStatus(416).header("Content-Range", "bytes 100-99/100"), true, 1},
      {"wholeFile", HttpReply::ok("whole file"), false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reply under test is given only to a request with a Range, so the fallback request
    // without one succeeds.
    HttpTestServer server(
        [&](const HttpRequest& request) { return request.header("Range") ? c.reply : HttpReply::ok("whole file"); });
    auto [connection, partial] =
        ConnectionBuilder::apply(server.url("/f")).withAlreadyDownloaded(100).connectionMaybePartial();
    EXPECT_EQ(partial, c.partial);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), c.requests);
    EXPECT_EQ(requests[0].header("Range"), "bytes=100-");
    if (c.requests == 2) {
      EXPECT_FALSE(requests[1].header("Range"));
    }
  }
}

TEST(CacheUrl, PartialAnswerFailsTheFullConnectionAssertion) {
  HttpTestServer server([](const HttpRequest&) {
    return HttpReply::withStatus(206).withBody("x").header("Content-Range", "bytes 10-10/11");
  });
  try {
    // The matching 206 makes the answer partial, which connection() does not accept. Callers that
    // set withAlreadyDownloaded() and can meet a 206 need connectionMaybePartial().
    ConnectionBuilder::apply(server.url("/f")).withAlreadyDownloaded(10).connection();
    FAIL() << "returned";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(*failure.message(), "assertion failed");
  }
}

TEST(CacheUrl, ChallengeThenAuthenticatedRetry) {
  HttpTestServer server([](const HttpRequest& request) {
    if (request.header("Authorization") == kBasicUserSecret) return HttpReply::ok("in");
    return HttpReply::withStatus(401).header("WWW-Authenticate", "Basic realm=\"Repo\"");
  });
  auto connection =
      ConnectionBuilder::apply(server.url("/a")).withAuthentication(userAndPassword(/*optional=*/true)).connection();
  EXPECT_EQ(readAll(*connection), "in");
  const auto requests = server.requests();
  // The optional credentials are held back at first, and the 401 triggers one repeat that carries
  // them.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].header("Authorization"));
}

TEST(CacheUrl, RepeatedChallengeIsReturned) {
  HttpTestServer server(
      [](const HttpRequest&) { return HttpReply::withStatus(401).header("WWW-Authenticate", "Basic realm=\"Repo\""); });
  auto connection =
      ConnectionBuilder::apply(server.url("/a")).withAuthentication(userAndPassword(true, "Repo")).connection();
  EXPECT_EQ(connection->responseCode(), 401);
  const auto requests = server.requests();
  // The credentials are tried once; a second 401 goes back to the caller, which keeps a wrong
  // password from looping.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].header("Authorization"));
  EXPECT_EQ(requests[1].header("Authorization"), kBasicUserSecret);

  HttpTestServer anonymous(
      [](const HttpRequest&) { return HttpReply::withStatus(401).header("WWW-Authenticate", "Basic realm=\"Repo\""); });
  EXPECT_EQ(ConnectionBuilder::apply(anonymous.url("/a")).connection()->responseCode(), 401);
  // Even without credentials the challenge costs one repeat before the 401 is returned.
  EXPECT_EQ(anonymous.requests().size(), 2u);
}

TEST(CacheUrl, AutomaticCredentialsAnswerTheirRealm) {
  HttpTestServer server([](const HttpRequest& request) {
    if (request.header("Authorization") == kBasicUserSecret) return HttpReply::ok("in");
    return HttpReply::withStatus(401).header("WWW-Authenticate", "Basic realm=\"Repo\"");
  });
  // The realm has to equal the one in the server's challenge for these credentials to be picked.
  const auto credentials = credentials::DirectCredentials::of("127.0.0.1", "user", "secret").withRealm("Repo");
  auto connection = ConnectionBuilder::apply(server.url("/a")).withAutoCredentials({credentials}).connection();
  EXPECT_EQ(readAll(*connection), "in");
  // The challenge picks the credentials; being optional, they are sent only
  // once a second 4xx has cleared that flag.
  const auto requests = server.requests();
  // The first two requests are bare and the third carries the header, which is the only way to get
  // "in".
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_FALSE(requests[1].header("Authorization"));
}

TEST(CacheUrl, HttpsOnlyCredentialsNeverGoToHttp) {
  HttpTestServer server([](const HttpRequest&) { return HttpReply::ok(""); });
  // These credentials are not optional, yet over plain HTTP they are withheld and the connection
  // still opens.
  ConnectionBuilder::apply(server.url("/a"))
      .withAuthentication(userAndPassword(false, std::nullopt, /*httpsOnly=*/true))
      .connection();
  for (const auto& request : server.requests()) EXPECT_FALSE(request.header("Authorization"));
}

TEST(CacheUrl, PassedOnCredentialsStayWithTheOrigin) {
  HttpTestServer other([](const HttpRequest&) { return HttpReply::ok("other"); });
  HttpTestServer server([&](const HttpRequest& request) {
    if (request.target == "/same") return HttpReply::redirect(302, "/moved");
    if (request.target == "/away") return HttpReply::redirect(302, other.url("/x"));
    return HttpReply::ok("here");
  });
  // Even with passing on enabled, credentials follow a redirect only within the same origin:
  // /moved receives them, the other server does not.
  const auto auth = userAndPassword(false, std::nullopt, false, /*passOnRedirect=*/true);
  ConnectionBuilder::apply(server.url("/same")).withAuthentication(auth).connection();
  ConnectionBuilder::apply(server.url("/away")).withAuthentication(auth).connection();
  const auto requests = server.requests();
  // The three are /same, /moved and /away; the hop after /away is recorded by the other server.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].target, "/moved");
  EXPECT_EQ(requests[1].header("Authorization"), kBasicUserSecret);
  ASSERT_EQ(other.requests().size(), 1u);
  EXPECT_FALSE(other.requests()[0].header("Authorization"));
}

TEST(CacheUrl, HeaderInjectionThroughAuthenticationIsRefused) {
  HttpTestServer server([](const HttpRequest&) { return HttpReply::ok(""); });
  // A line break inside a header value would start a further header line, so the value is refused
  // as a whole.
  const util::Authentication injected(std::nullopt, std::nullopt, {{"X-Token", "t\r\nX-Evil: 1"}}, false, std::nullopt,
                                      false, false, {});
  EXPECT_THROW(ConnectionBuilder::apply(server.url("/a")).withAuthentication(injected).connection(), platform::Failure);
  // The refusal has to come before anything is sent, hence no recorded request.
  EXPECT_TRUE(server.requests().empty());
}

TEST(CacheUrl, FileUrlsGetNoHttpSteps) {
  testing_support::TempDir dir;
  dir.write("f", "content");
  // The 100 bytes already downloaded have no effect on a file URL: the content is read from its
  // start and is not partial.
  auto [connection, partial] =
      ConnectionBuilder::apply(testing_support::fileUrl(dir / "f")).withAlreadyDownloaded(100).connectionMaybePartial();
  EXPECT_FALSE(partial);
  EXPECT_EQ(readAll(*connection), "content");
}

TEST(BasicRealm, TakesTheRealmOfABasicChallenge) {
  // The scheme and the word realm match in either case, and other parameters may come before the
  // realm. The value must be quoted with no junk after it, and Basic must be the first challenge.
  // An empty realm is a value of its own, distinct from none.
  const struct {
    const char* value;
    std::optional<std::string> realm;
  } cases[] = {
      {"Basic realm=\"Repo Realm\"", "Repo Realm"},
      {"basic  Realm=\"x\", charset=\"UTF-8\"", "x"},
      {"Basic charset=\"UTF-8\", realm=\"r\"", "r"},
      {"Basic realm=unquoted", std::nullopt},
      {"Bearer realm=\"r\"", std::nullopt},
      {"Bearer realm=\"a\", Basic realm=\"b\"", std::nullopt},
      {"Basic realm=\"\"", ""},
      {"Basic", std::nullopt},
      {"Basic realm=\"a\"junk", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CacheUrl::BasicRealm::unapply(c.value), c.realm);
  }
}

TEST(ConnectionBuilder, TextFormMasksSecrets) {
  const auto builder = ConnectionBuilder::apply("https://u:pw@h/x").withAuthentication(userAndPassword());
  const std::string text = builder.toString();
  EXPECT_EQ(text.find("pw"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // password in the address is masked separately from the one in the authentication.
  EXPECT_EQ(text.rfind("ConnectionBuilder(https://u:****@h/x, Some(Authentication(", 0), 0u) << text;
  // The tail pins the defaults of a builder on which only authentication was set, among them GET
  // and the limit of 20 redirects.
  EXPECT_TRUE(text.ends_with(", 0, false, false, List(), GET, Some(20), List())")) << text;
}

}  // namespace
}  // namespace dirizada::cache
