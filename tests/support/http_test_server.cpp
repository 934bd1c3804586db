/*
 * Serves scripted HTTP/1.1 replies to tests and records the requests received. For each connection
 * serve opens a channel, then repeatedly reads a head, parses it, logs it, asks the handler for a
 * reply and writes that out. Bytes read past one head are carried over to the next, so a
 * connection can serve several requests in turn. Replies can be delayed, paused, repeated or cut
 * short to exercise a client. The channel opener is replaceable, so the same loop works over
 * another transport.
 */
#include "support/http_test_server.h"

#include <algorithm>
#include <thread>

#include "support/sockets.h"

namespace testing_support {
namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  // The sizes must match first, because std::equal reads as many characters from b as a has. The
  // casts matter since tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

const char* reasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 407:
      return "Proxy Authentication Required";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      // Other statuses still get a phrase, so a handler may use a code that is not listed.
      return "Status";
  }
}

// Holds the descriptor without closing it; whoever passed it in keeps that duty.
class PlainChannel : public Channel {
 public:
  explicit PlainChannel(int fd) : fd_(fd) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const auto count = ::recv(fd_, buffer, static_cast<int>(size), 0);
    // An orderly close and a receive error both give 0, which readHead takes as the end of the
    // connection.
    return count > 0 ? static_cast<std::size_t>(count) : 0;
  }
  bool write(std::string_view bytes) override {
    // A send may accept only part of the bytes, so the rest is offered again until none remain or
    // sending fails.
    while (!bytes.empty()) {
      const auto count = sockets::send(fd_, bytes.data(), bytes.size());
      if (count <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
  }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> HttpRequest::header(std::string_view name) const {
  // Searches from the back, so the last of several headers with the same name wins.
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    if (equalsIgnoreCase(it->first, name)) return it->second;
  }
  return std::nullopt;
}

// On entry rest holds bytes left from the previous read, on return those after the blank line. For
// "GET / HTTP/1.1\r\n\r\nab" the blank line is found at 14, the head keeps 18 bytes and rest
// becomes "ab".
std::optional<std::string> Channel::readHead(std::string& rest) {
  std::string head = std::move(rest);
  rest.clear();
  char buffer[4096];
  for (;;) {
    // The whole head is searched after each read, since the four end bytes may be split between
    // two reads. Checking before reading also serves a head already complete in rest, where a read
    // could block.
    if (const std::size_t end = head.find("\r\n\r\n"); end != std::string::npos) {
      rest = head.substr(end + 4);
      head.resize(end + 4);
      return head;
    }
    const std::size_t count = read(buffer, sizeof buffer);
    // An incomplete head is dropped when the connection ends.
    if (count == 0) return std::nullopt;
    head.append(buffer, count);
  }
}

std::unique_ptr<Channel> plainChannel(int fd) { return std::make_unique<PlainChannel>(fd); }

std::optional<HttpRequest> parseRequestHead(std::string_view head) {
  HttpRequest request;
  std::size_t lineEnd = head.find("\r\n");
  const std::string_view line = head.substr(0, lineEnd);
  const std::size_t first = line.find(' ');
  const std::size_t second = line.find(' ', first + 1);
  // Both spaces are needed. In "GET /a HTTP/1.1" they are at 3 and 6, so the target is the two
  // characters from 4. Without a first space, first + 1 wraps to 0 and the second search fails as
  // well.
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  while (lineEnd != std::string_view::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string_view field = head.substr(start, lineEnd - start);
    const std::size_t colon = field.find(':');
    // The blank line that ends the head has no colon and is passed over here, as is any other line
    // without one.
    if (colon == std::string_view::npos) continue;
    std::string_view value = field.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    request.headers.emplace_back(field.substr(0, colon), value);
  }
  return request;
}

HttpTestServer::HttpTestServer(Handler handler) : HttpTestServer(std::move(handler), plainChannel, "http") {}

HttpTestServer::HttpTestServer(Handler handler, ChannelOpener open, std::string scheme)
    : handler_(std::move(handler)), open_(std::move(open)), scheme_(std::move(scheme)) {
  // Created last because serve uses the handler and the opener, which must be in place before a
  // connection arrives.
  server_ = std::make_unique<LoopbackServer>([this](int fd) { serve(fd); }, LoopbackServer::Clients::Many);
}

HttpTestServer::Handler HttpTestServer::sequence(std::vector<HttpReply> replies) {
  auto state = std::make_shared<std::pair<std::mutex, std::vector<HttpReply>>>();
  state->second = std::move(replies);
  // The list and the position are behind shared pointers, so copies of the handler advance through
  // one sequence and the const call operator can still change the position. Once the replies run
  // out, each request gets a 404.
  return [state, next = std::make_shared<std::size_t>(0)](const HttpRequest&) {
    std::lock_guard lock(state->first);
    if (*next < state->second.size()) return state->second[(*next)++];
    return HttpReply::withStatus(404);
  };
}

std::string HttpTestServer::url(std::string_view path) const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port()) + std::string(path);
}

std::vector<HttpRequest> HttpTestServer::requests() const {
  std::lock_guard lock(guard_);
  return log_;
}

void HttpTestServer::serve(int fd) {
  // A reply goes out as a head and a body: held back until the head is
  // acknowledged, the body would wait for the client's delayed ACK (40 ms).
  sockets::sendAtOnce(fd);
  const std::unique_ptr<Channel> channel = open_(fd);
  if (!channel) return;
  std::string rest;
  while (const std::optional<std::string> head = channel->readHead(rest)) {
    const std::optional<HttpRequest> request = parseRequestHead(*head);
    if (!request) return;
    {
      // Logged before the handler runs, so a client that has its reply will find the request in
      // the log.
      std::lock_guard lock(guard_);
      log_.push_back(*request);
    }
    const HttpReply reply = handler_(*request);
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) + "\r\n";
    // A length is added only when the reply asks for one and its own headers do not already frame
    // the body. A 10-byte body repeated 3 times is announced as 30.
    bool framed = !reply.contentLength;
    for (const auto& [name, value] : reply.headers) {
      out += name + ": " + value + "\r\n";
      framed = framed || equalsIgnoreCase(name, "Content-Length") || equalsIgnoreCase(name, "Transfer-Encoding");
    }
    if (!framed) out += "Content-Length: " + std::to_string(reply.body.size() * reply.repeatBody) + "\r\n";
    out += "\r\n";
    if (!channel->write(out)) return;
    // A HEAD reply keeps the headers, with any length, but must carry no body, or the client would
    // read it as the start of the next reply.
    if (request->method == "HEAD") continue;
    if (reply.delayBeforeBody.count() > 0) std::this_thread::sleep_for(reply.delayBeforeBody);
    if (reply.closeAfter) {
      // With a 10-byte body and closeAfter 4, the client is promised 10 bytes and gets 4 before
      // the connection ends.
      channel->write(std::string_view(reply.body).substr(0, *reply.closeAfter));
      return;
    }
    if (reply.pauseAfter) {
      const std::string_view body(reply.body);
      if (!channel->write(body.substr(0, *reply.pauseAfter))) return;
      std::this_thread::sleep_for(reply.pause);
      // substr throws when its start lies past the end, hence the min; a pause point beyond the
      // body just leaves nothing to send.
      if (!channel->write(body.substr(std::min(*reply.pauseAfter, body.size())))) return;
      continue;
    }
    // Writing the same body repeatedly gives a large download without building it in memory.
    for (std::size_t i = 0; i < reply.repeatBody; ++i) {
      if (!channel->write(reply.body)) return;
    }
    // Without an added length, closing the connection marks the end of the body.
    if (!reply.contentLength) return;
  }
}

}  // namespace testing_support
