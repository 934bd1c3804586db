/*
 * Runs the HTTP and file connections against real peers: servers inside the test process, a port
 * that refuses, and files in a temporary folder. A typical test gives a server its answer, opens a
 * connection to it, sets the method or request properties, and only then asks for a status, header
 * or body. That first question sends the request, so settings must come before it. Afterwards the
 * server's record of requests shows what went over the wire. Bodies are drained by one shared
 * helper, and another makes the gzip bodies.
 */
#include "platform/http.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>

#include "platform/failure.h"
#include "platform/fs_path.h"
#include "platform/gzip.h"
#include "platform/properties.h"
#include "support/environment_variables.h"
#include "support/http_test_server.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

// Only a negative count ends the loop; a count of zero appends nothing and reads again. Exceptions
// from read pass through to the caller, which the tests of cut and truncated bodies rely on. A
// small piece forces many reads of one body.
std::string readAll(InputStream& in, std::size_t piece = 65536) {
  std::string all;
  std::string buffer(piece, '\0');
  for (;;) {
    const std::ptrdiff_t count = in.read(buffer.data(), buffer.size());
    if (count < 0) return all;
    all.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

// Compresses in a single deflate call, so the output buffer must hold the whole result from the
// start: 20000 characters get 21024 bytes. The 1024 spare bytes leave room for the header and
// trailer when the text is tiny or does not shrink.
std::string gzipped(std::string_view text) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // zlib wrapping.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(text.size() + 1024, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // Cuts the buffer to the bytes deflate really wrote; the zero bytes left behind them would
  // otherwise be sent as part of the body.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

TEST(HttpConnection, SendsNothingUntilRead) {
  HttpTestServer server([](const auto&) { return HttpReply::ok("hello"); });
  auto connection = openHttpConnection(server.url("/a"));
  connection->setRequestProperty("X-Test", "1");
  // Opening the connection and setting a property have sent nothing yet, which is why the property
  // can still reach the server with the request that responseCode triggers.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(connection->responseCode(), 200);
  EXPECT_EQ(readAll(connection->inputStream()), "hello");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("X-Test"), "1");
}

TEST(HttpConnection, RequestProfileLeavesOutWhatTheLibraryWouldAdd) {
  HttpTestServer server([](const auto&) { return HttpReply::ok(""); });
  std::string url = server.url("/p");
  // Puts user information in front of the host. The checks below want it left out of the request:
  // the target stays "/p" and no Authorization header appears.
  url.insert(url.find("//") + 2, "user:secret@");
  auto connection = openHttpConnection(url);
  connection->setRequestProperty("User-Agent", "Dirizada/2.0");
  connection->setRequestProperty("Accept", "text/plain");
  connection->setRequestProperty("Accept", "*/*");
  ASSERT_EQ(connection->responseCode(), 200);
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/p");
  EXPECT_EQ(request.header("Accept"), "*/*");
  EXPECT_EQ(request.header("User-Agent"), "Dirizada/2.0");
  EXPECT_FALSE(request.header("Accept-Encoding"));
  EXPECT_FALSE(request.header("Authorization"));
}

TEST(HttpConnection, ErrorStatusesAreAnswersNotFailures) {
  for (const int status : {404, 403, 500, 503}) {
    SCOPED_TRACE(status);
    HttpTestServer server([&](const auto&) { return HttpReply::withStatus(status).withBody("page"); });
    auto connection = openHttpConnection(server.url("/x"));
    EXPECT_EQ(connection->responseCode(), status);
    // The page of an error status comes through the same stream as the body of a 200; a connection
    // that threw for 404 or 500 would fail here.
    EXPECT_EQ(readAll(connection->inputStream()), "page");
  }
}

TEST(HttpConnection, RedirectsAreNotFollowed) {
  HttpTestServer server(HttpTestServer::sequence({HttpReply::redirect(302, "/elsewhere")}));
  auto connection = openHttpConnection(server.url("/x"));
  EXPECT_EQ(connection->responseCode(), 302);
  EXPECT_EQ(connection->headerField("location"), "/elsewhere");
  // One request in the record proves that the 302 was handed to the caller and the new location
  // was never asked for.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpConnection, HeadSendsHeadAndReadsNoBody) {
  HttpTestServer server([](const auto&) { return HttpReply::ok(std::string(1000, 'x')); });
  auto connection = openHttpConnection(server.url("/x"));
  connection->setRequestMethod("HEAD");
  EXPECT_EQ(connection->responseCode(), 200);
  // The length comes from the answer's header, so it is 1000 although the body read next is empty.
  EXPECT_EQ(connection->contentLengthLong(), 1000);
  EXPECT_EQ(readAll(connection->inputStream()), "");
  EXPECT_EQ(server.requests().at(0).method, "HEAD");
}

TEST(HttpConnection, EachRequestStartsCleanAfterAHeadOrAnAbandonedBody) {
  // Connections take over the library handles of ended ones: nothing of a
  // HEAD, a paused body left unread or a request header may carry over.
  const std::string large(3 << 20, 'l');
  // Answers name the target they belong to, so bytes left over from another request would show up
  // in the text.
  HttpTestServer server([&](const testing_support::HttpRequest& request) {
    return HttpReply::ok(request.target == "/large" ? large : "small " + request.target);
  });
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto head = openHttpConnection(server.url("/head"));
    head->setRequestMethod("HEAD");
    head->setRequestProperty("X-Once", "1");
    // "small /head" has 11 characters. Asking for the length is also what sends this HEAD, so the
    // record below counts it.
    EXPECT_EQ(head->contentLengthLong(), 11);
    head->disconnect();
    auto abandoned = openHttpConnection(server.url("/large"));
    char some[100];
    // Takes 100 bytes of a 3 MiB body; the reset that follows drops the connection with the rest
    // unread.
    EXPECT_EQ(abandoned->inputStream().read(some, sizeof some), 100);
    abandoned.reset();
    auto next = openHttpConnection(server.url("/next"));
    EXPECT_EQ(readAll(next->inputStream()), "small /next");
  }
  const auto requests = server.requests();
  // Three rounds of three requests make nine. Index 2 is the first "/next", sent after the HEAD at
  // 0 and the abandoned body at 1, so it must be a GET again and carry no X-Once.
  ASSERT_EQ(requests.size(), 9u);
  EXPECT_EQ(requests[2].method, "GET");
  EXPECT_FALSE(requests[2].header("X-Once"));
}

TEST(HttpConnection, LargeBodyIsPulledInPieces) {
  std::string body;
  // Counting numbers make the text differ along its length, so a piece lost, doubled or out of
  // order changes the result. The loop stops once 6 MiB are reached, which at 1000 bytes a read
  // takes over six thousand reads.
  for (int i = 0; body.size() < (6u << 20); ++i) body += std::to_string(i) + ",";
  HttpTestServer server([&](const auto&) { return HttpReply::ok(body); });
  auto connection = openHttpConnection(server.url("/big"));
  EXPECT_EQ(readAll(connection->inputStream(), 1000), body);
}

TEST(HttpConnection, GzipBodyIsDecodedByTheReader) {
  const std::string text(20000, 'z');
  HttpTestServer server([&](const auto&) { return HttpReply::ok(gzipped(text)).header("Content-Encoding", "gzip"); });
  auto connection = openHttpConnection(server.url("/g"));
  ASSERT_EQ(connection->headerField("Content-Encoding"), "gzip");
  // The connection hands out the body still encoded, with its Content-Encoding header in place.
  // The decoder is a temporary that lives until the end of the full expression, so it outlasts
  // readAll.
  EXPECT_EQ(readAll(*gzipDecoding(connection->inputStream())), text);
}

TEST(HttpConnection, TruncatedGzipFails) {
  const std::string encoded = gzipped(std::string(20000, 'z'));
  // The reply is built from the half alone, so it is the gzip data that ends too early, not the
  // HTTP body.
  HttpTestServer server([&](const auto&) { return HttpReply::ok(encoded.substr(0, encoded.size() / 2)); });
  auto connection = openHttpConnection(server.url("/g"));
  EXPECT_THROW(readAll(*gzipDecoding(connection->inputStream())), Failure);
}

TEST(HttpConnection, BodyCutBeforeItsLengthFails) {
  HttpTestServer server([](const auto&) {
    HttpReply reply = HttpReply::ok(std::string(5000, 'x'));
    reply.closeAfter = 1000;
    return reply;
  });
  auto connection = openHttpConnection(server.url("/cut"));
  EXPECT_EQ(connection->responseCode(), 200);
  // The status has already arrived when the body breaks off at 1000 of 5000 bytes, so the failure
  // belongs to the read. Returning the short body as if it were whole would fail the test.
  EXPECT_THROW(readAll(connection->inputStream()), IoFailure);
}

TEST(HttpConnection, HeaderInjectionIsRefusedWithoutShowingTheValue) {
  // Nothing needs to listen here: the value is refused when it is set, before a request is sent.
  auto connection = openHttpConnection("http://127.0.0.1:1/x");
  for (const char* value : {"a\r\nX-Evil: 1", "a\nb", "a\rb"}) {
    try {
      connection->setRequestProperty("Authorization", value);
      FAIL() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.typeName(), kIllegalArgumentException);
      // The message may name the header but not repeat its value, since an Authorization value is
      // a credential.
      EXPECT_EQ(failure.message()->find("X-Evil"), std::string::npos);
      EXPECT_NE(failure.message()->find("Authorization"), std::string::npos);
    }
  }
  EXPECT_THROW(connection->setRequestProperty("X\r\nY", "v"), Failure);
}

TEST(HttpConnection, RefusedConnectionFailsOnFirstRead) {
  const testing_support::RefusingPort refusing;
  auto connection = openHttpConnection("http://127.0.0.1:" + std::to_string(refusing.port()) + "/x");
  try {
    // Opening stays outside the try block because it must not fail; the refusal has to surface at
    // this first question.
    connection->responseCode();
    FAIL() << "connected";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.typeName(), kConnectException);
  }
}

TEST(HttpConnection, ProxyVariablesOfTheEnvironmentAreIgnored) {
  HttpTestServer server([](const auto&) { return HttpReply::ok("direct"); });
  HttpTestServer proxy([](const auto&) { return HttpReply::ok("through the proxy"); });
  for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
    testing_support::setVariable(name, proxy.url(""));
  auto connection = openHttpConnection(server.url("/x"));
  // The body is read while the variables are still set, and they are removed before the checks, so
  // later tests do not inherit them.
  const std::string body = readAll(connection->inputStream());
  for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) testing_support::unsetVariable(name);
  EXPECT_EQ(body, "direct");
  EXPECT_TRUE(proxy.requests().empty());
}

TEST(HttpConnection, OnlyHttpAndHttpsUrls) {
  // "http:/x" has a permitted scheme but lacks the second slash, and "no url" has no scheme at
  // all. Both are refused on opening, like the foreign schemes.
  for (const char* url : {"ftp://h/x", "file:///etc/passwd", "gopher://h/", "http:/x", "no url"}) {
    SCOPED_TRACE(url);
    try {
      openHttpConnection(url);
      FAIL() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.typeName(), kMalformedUrlException);
    }
  }
}

TEST(FileConnection, ReadsFilesAndListsDirectories) {
  testing_support::TempDir dir;
  // b.txt is written before a.txt, so the sorted listing expected below cannot come from the order
  // of creation.
  dir.write("d/b.txt", "bee");
  dir.write("d/a.txt", "ay");
  const auto uriOf = [&](const std::string& name) { return FsPath::parse(dir.file(name)).toUri(); };
  auto file = openFileConnection(uriOf("d/b.txt"));
  EXPECT_FALSE(file->isHttp());
  // A file has no HTTP status, so the answer is -1, while the length is the file's size: 3 for
  // "bee".
  EXPECT_EQ(file->responseCode(), -1);
  EXPECT_EQ(file->contentLengthLong(), 3);
  EXPECT_EQ(readAll(file->inputStream()), "bee");

  auto directory = openFileConnection(uriOf("d"));
  EXPECT_EQ(readAll(directory->inputStream()), "a.txt\nb.txt\n");

  // Opening a missing file succeeds; the failure comes when its stream is asked for.
  auto missing = openFileConnection(uriOf("none"));
  try {
    missing->inputStream();
    FAIL() << "opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.typeName(), kFileNotFoundException);
  }
}

}  // namespace
}  // namespace platform
