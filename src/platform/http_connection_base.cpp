/*
 * Holds the HTTP connection logic that needs no network library: checking URLs and request
 * headers, parsing the response head and looking up its fields. Getters for the response call
 * awaitHeaders() first, so asking for a status, header or body triggers the request; the subclass
 * then feeds lines to takeHeaderLine(), which fills the state those getters read. The silence
 * limit and the proxy authenticator are shared by the whole process, one in an atomic, the other
 * behind a mutex.
 */
#include "platform/http_connection_base.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/failure.h"
#include "platform/text.h"

namespace platform {
namespace {

std::atomic<std::int64_t> silenceLimit{kSilenceLimit.count()};

struct ProxyAuthentication {
  std::mutex guard;
  std::shared_ptr<const ProxyAuthenticator> authenticator;
};

ProxyAuthentication& proxyAuthentication() {
  static ProxyAuthentication state;
  return state;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) { return equalsIgnoringAsciiCase(a, toLowerAscii(b)); }

[[noreturn]] void refuseHeader(std::string_view name, std::string_view part) {
  // A name holding CR or LF is shown as "****", so that it cannot break the message into several
  // lines. A bad value for X-A reads "Illegal character(s) in message header value of X-A".
  throw Failure(kIllegalArgumentException,
                "Illegal character(s) in message header " + std::string(part) + " of " +
                    (name.find_first_of("\r\n") == std::string_view::npos ? std::string(name) : std::string("****")));
}

bool hasLineBreak(std::string_view text) {
  // The explicit length 3 keeps the NUL in the search set; a plain C string would end before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

Uri parseHttpUrl(std::string_view url) {
  const std::optional<Uri> uri = Uri::tryParse(url);
  if (!uri || !uri->scheme) throw Failure(kMalformedUrlException, "no protocol or malformed URL");
  if (*uri->scheme != "http" && *uri->scheme != "https") {
    throw Failure(kMalformedUrlException, "unknown protocol: " + *uri->scheme);
  }
  if (!uri->host) throw Failure(kMalformedUrlException, "no host in URL");
  return *uri;
}

std::int64_t silenceLimitMillis() { return silenceLimit.load(); }

void setSilenceLimit(std::chrono::milliseconds limit) { silenceLimit.store(limit.count()); }

// "2 minutes", "3 s" or "250 ms": the wait as a person would say it.
std::string silenceMessage(std::int64_t millis) {
  // Takes the largest unit that divides the wait evenly: 120000 gives "2 minutes", 90000 gives "90
  // s", 1500 gives "1500 ms".
  std::string wait;
  if (millis % 60000 == 0) {
    wait = std::to_string(millis / 60000) + (millis == 60000 ? " minute" : " minutes");
  } else if (millis % 1000 == 0) {
    wait = std::to_string(millis / 1000) + " s";
  } else {
    wait = std::to_string(millis) + " ms";
  }
  return "Read timed out: no byte received for " + wait;
}

std::shared_ptr<const ProxyAuthenticator> currentProxyAuthenticator() {
  auto& state = proxyAuthentication();
  std::lock_guard lock(state.guard);
  // Returns a shared copy, so a caller can go on using the callback after the lock is released,
  // even if another thread replaces it meanwhile.
  return state.authenticator;
}

void setProxyAuthenticator(std::shared_ptr<const ProxyAuthenticator> authenticator) {
  auto& state = proxyAuthentication();
  std::lock_guard lock(state.guard);
  state.authenticator = std::move(authenticator);
}

// Forwards to the connection that owns it, so a reference from inputStream() is valid only while
// that connection lives. Repeated calls give the same stream, which carries on where the last read
// stopped.
class HttpConnectionBase::Body : public InputStream {
 public:
  explicit Body(HttpConnectionBase& connection) : connection_(connection) {}
  std::size_t available() override { return connection_.bufferedBody(); }
  std::ptrdiff_t read(char* buffer, std::size_t size) override { return connection_.readBody(buffer, size); }

 private:
  HttpConnectionBase& connection_;
};

// requestUrl_ is built from the member url_, not from the parameter, which has been moved from by
// then; this relies on url_ being declared first.
HttpConnectionBase::HttpConnectionBase(std::string url, Uri uri)
    : url_(std::move(url)), uri_(std::move(uri)), requestUrl_(withoutUserInfo(url_)) {}

// Defined here because destroying body_ needs the complete Body type.
HttpConnectionBase::~HttpConnectionBase() = default;

InputStream& HttpConnectionBase::inputStream() {
  awaitHeaders();
  if (!body_) body_ = std::make_unique<Body>(*this);
  return *body_;
}

void HttpConnectionBase::setRequestMethod(std::string_view method) {
  if (!sent_) method_ = method;
}

void HttpConnectionBase::setRequestProperty(std::string_view name, std::string_view value) {
  // A colon is refused too, as it would move the point where the name ends and the value begins.
  if (name.empty() || hasLineBreak(name) || name.find(':') != std::string_view::npos) refuseHeader(name, "field");
  if (hasLineBreak(value)) refuseHeader(name, "value");
  if (sent_) return;
  // Names match in any case, so setting "accept" and then "Accept" leaves one header.
  std::erase_if(requestHeaders_, [&](const auto& header) { return equalsIgnoreCase(header.first, name); });
  requestHeaders_.emplace_back(name, value);
}

int HttpConnectionBase::responseCode() {
  awaitHeaders();
  return status_;
}

std::optional<std::string> HttpConnectionBase::headerField(std::string_view name) {
  awaitHeaders();
  // Searched from the back, so the last of several equal names wins.
  for (auto it = responseHeaders_.rbegin(); it != responseHeaders_.rend(); ++it) {
    if (equalsIgnoreCase(it->first, name)) return it->second;
  }
  return std::nullopt;
}

void HttpConnectionBase::takeHeaderLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    responseHeaders_.clear();
    const std::size_t space = line.find(' ');
    // For "HTTP/1.1 404 Not Found" the text after the first space is "404 Not Found", and atoi
    // stops at the next blank, giving 404.
    status_ = space == std::string_view::npos ? -1 : std::atoi(std::string(line.substr(space + 1)).c_str());
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    responseHeaders_.emplace_back(line.substr(0, colon), trimBlanks(line.substr(colon + 1)));
  }
}

std::int64_t UrlConnection::contentLengthLong() {
  const std::optional<std::string> length = headerField("Content-Length");
  // 18 digits at most always fit in 64 signed bits, so the loop below cannot overflow. Signs,
  // blanks and lists such as "5, 5" fail the digit test and count as unknown.
  if (!length || length->empty() || length->size() > 18) return -1;
  std::int64_t value = 0;
  for (const char c : *length) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace platform
