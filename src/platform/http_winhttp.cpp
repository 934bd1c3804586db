// HTTP connections over WinHTTP, Windows' own client, in its synchronous
// form: sending blocks until the response head is in, and each body read
// blocks until bytes arrive. Sessions serve the whole process, so WinHTTP
// keeps connections alive across requests. A request goes through the
// proxy the property store names, or none, and answers the proxy's 407
// with the credentials of the process's proxy authenticator.

#include <windows.h>
// After windows.h, which it needs.
#include <winhttp.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/failure.h"
#include "platform/http_connection_base.h"
#include "platform/properties.h"
#include "platform/proxy_selection.h"
#include "platform/trust_store_windows.h"
#include "platform/wide_windows.h"

namespace platform {
namespace {

using windows::fromWide;
using windows::toWide;

constexpr std::size_t kReadPiece = 256 << 10;

// The process's sessions, never closed: pool threads may still transfer
// while the process exits. The direct one takes no proxy from the system's
// settings or the environment; each proxy the property store names gets a
// session of its own, as WinHTTP (Wine's too) takes the proxy of a
// connection from its session.
HINTERNET session(const std::optional<ProxyAddress>& proxy) {
  static std::mutex guard;
  static std::map<std::string, HINTERNET>* sessions = new std::map<std::string, HINTERNET>();
  std::string name;
  if (proxy) {
    const bool literal = proxy->host.find(':') != std::string::npos && !proxy->host.starts_with('[');
    name = (literal ? "[" + proxy->host + "]" : proxy->host) + ":" + std::to_string(proxy->port);
  }
  std::lock_guard lock(guard);
  HINTERNET& handle = (*sessions)[name];
  if (!handle) {
    // No agent name: a request carries the User-Agent its caller sets, or none.
    handle =
        proxy ? WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, toWide(name).c_str(), WINHTTP_NO_PROXY_BYPASS, 0)
              : WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!handle) throw ioFailure("cannot start WinHTTP: " + windows::lastErrorText());
  }
  return handle;
}

// The trust store the properties name, read again only when the property
// or the password changes; none when no store is named.
std::optional<windows::CertificateStore> namedTrustStore() {
  static std::mutex guard;
  static std::string path;
  static std::optional<std::string> password;
  static windows::CertificateStore store;
  const Properties& properties = Properties::process();
  const std::optional<std::string> named = properties.get("javax.net.ssl.trustStore");
  if (!named) return std::nullopt;
  const std::optional<std::string> secret = properties.get("javax.net.ssl.trustStorePassword");
  std::lock_guard lock(guard);
  if (!store || path != *named || password != secret) {
    store = windows::openTrustStore(*named, secret);
    path = *named;
    password = secret;
  }
  return store;
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HINTERNET handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  HINTERNET get() const { return handle_; }
  /// Forgets a handle closed elsewhere.
  void forget() { handle_ = nullptr; }
  void reset(HINTERNET handle = nullptr) {
    if (handle_) WinHttpCloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HINTERNET handle_ = nullptr;
};

class HttpConnection : public HttpConnectionBase {
 public:
  using HttpConnectionBase::HttpConnectionBase;
  ~HttpConnection() override { release(); }

  std::int64_t lastModified() override {
    const std::optional<std::string> date = headerField("Last-Modified");
    if (!date) return 0;
    SYSTEMTIME time{};
    if (!WinHttpTimeToSystemTime(toWide(*date).c_str(), &time)) return 0;
    FILETIME file{};
    if (!SystemTimeToFileTime(&time, &file)) return 0;
    ULARGE_INTEGER ticks{};
    ticks.LowPart = file.dwLowDateTime;
    ticks.HighPart = file.dwHighDateTime;
    // 100 ns ticks since 1601 to ms since 1970.
    const std::int64_t millis = static_cast<std::int64_t>(ticks.QuadPart / 10000) - 11644473600000LL;
    return millis > 0 ? millis : 0;
  }

  void disconnect() override { release(); }

 protected:
  void awaitHeaders() override {
    if (failure_) std::rethrow_exception(failure_);
    if (sent_) return;
    sent_ = true;
    markSent();
    try {
      if (released_) throw ioFailure("connection to " + requestUrl() + " already closed");
      send();
      readHead();
    } catch (...) {
      // A connection that could not start keeps failing the same way.
      failure_ = std::current_exception();
      release();
      throw;
    }
  }

  std::ptrdiff_t readBody(char* buffer, std::size_t size) override {
    awaitHeaders();
    if (position_ == pending_.size() && !ended_) receive();
    if (position_ == pending_.size()) return -1;
    const std::size_t count = std::min(size, pending_.size() - position_);
    std::memcpy(buffer, pending_.data() + position_, count);
    position_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }

  std::size_t bufferedBody() const override { return pending_.size() - position_; }

 private:
  void send() {
    const bool secure = *uri().scheme == "https";
    std::string host = *uri().host;
    if (host.starts_with('[')) host = host.substr(1, host.size() - 2);
    const int port = uri().port >= 0 ? uri().port : secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    // The proxy comes from the property store alone.
    proxy_ = proxyFor(Properties::process(), *uri().scheme, host);
    connect_.reset(WinHttpConnect(session(proxy_), toWide(host).c_str(), static_cast<INTERNET_PORT>(port), 0));
    if (!connect_.get()) fail(GetLastError());

    Uri target;
    target.path = uri().path.empty() ? "/" : uri().path;
    target.query = uri().query;
    // The target as the URL has it: escaping it again would change it.
    const DWORD flags =
        WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY | (secure ? WINHTTP_FLAG_SECURE : 0);
    request_.reset(WinHttpOpenRequest(connect_.get(), toWide(method()).c_str(), toWide(target.toAsciiString()).c_str(),
                                      nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!request_.get()) fail(GetLastError());
    configure();
    if (secure) configureTrust();

    std::wstring headers;
    for (const auto& [name, value] : requestHeaders()) headers += toWide(name + ": " + value + "\r\n");
    if (!headers.empty() &&
        !WinHttpAddRequestHeaders(request_.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
      fail(GetLastError());
    }
    exchange();
    if (proxy_ && queryStatus() == 407 && answerProxy()) exchange();
  }

  void exchange() {
    if (!WinHttpSendRequest(request_.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request_.get(), nullptr)) {
      fail(GetLastError());
    }
  }

  int queryStatus() {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      fail(GetLastError());
    }
    return static_cast<int>(status);
  }

  // Asks the process's authenticator once the proxy has asked (407), and
  // sends Basic credentials with the repeated request; false when there are
  // none to send, so that the 407 is the answer.
  bool answerProxy() {
    const auto authenticator = currentProxyAuthenticator();
    if (!authenticator) return false;
    const auto credentials = (*authenticator)("http", proxy_->host, proxy_->port);
    if (!credentials) return false;
    if (!WinHttpSetCredentials(request_.get(), WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                               toWide(credentials->first).c_str(), toWide(credentials->second).c_str(), nullptr)) {
      fail(GetLastError());
    }
    return true;
  }

  void configure() {
    // Redirects and cookies are the caller's business; a JVM connection
    // without a cookie handler keeps none either.
    DWORD disabled = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
    setOption(WINHTTP_OPTION_DISABLE_FEATURE, disabled);
    // The silence limit bounds every wait of the transfer: the name, the
    // connection, the request, the response head and each body read.
    limit_ = silenceLimitMillis();
    const int wait = static_cast<int>(std::clamp<std::int64_t>(limit_, 1, INT_MAX));
    if (!WinHttpSetTimeouts(request_.get(), wait, wait, wait, wait)) fail(GetLastError());
    DWORD responseWait = static_cast<DWORD>(wait);
    // Not every WinHTTP knows this one; the receive time-out then bounds the head.
    WinHttpSetOption(request_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseWait, sizeof responseWait);
  }

  // With a trust store named, the server's chain must end at one of its
  // certificates and at nothing else. WinHTTP still checks the name and the
  // dates; its own chain check, which knows only the system's roots, gives
  // way to ours, made before the request (and any credential in it) leaves.
  void configureTrust() {
    trusted_ = namedTrustStore();
    if (!trusted_) return;
    setOption(WINHTTP_OPTION_SECURITY_FLAGS, SECURITY_FLAG_IGNORE_UNKNOWN_CA);
    DWORD_PTR self = reinterpret_cast<DWORD_PTR>(this);
    if (!WinHttpSetOption(request_.get(), WINHTTP_OPTION_CONTEXT_VALUE, &self, sizeof self) ||
        WinHttpSetStatusCallback(request_.get(), &HttpConnection::beforeSending, WINHTTP_CALLBACK_FLAG_SEND_REQUEST,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
      fail(GetLastError());
    }
  }

  static void CALLBACK beforeSending(HINTERNET request, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
    if (status != WINHTTP_CALLBACK_STATUS_SENDING_REQUEST || !context) return;
    auto& connection = *reinterpret_cast<HttpConnection*>(context);
    PCCERT_CONTEXT certificate = nullptr;
    DWORD size = sizeof certificate;
    const bool trusted = WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size) &&
                         certificate && windows::chainEndsInStore(certificate, *connection.trusted_);
    if (certificate) CertFreeCertificateContext(certificate);
    if (trusted) return;
    // Closing the request ends the send before a byte of it is written.
    connection.untrusted_ = true;
    connection.request_.forget();
    WinHttpCloseHandle(request);
  }

  void setOption(DWORD option, DWORD value) {
    if (!WinHttpSetOption(request_.get(), option, &value, sizeof value)) fail(GetLastError());
  }

  void readHead() {
    DWORD size = 0;
    WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) fail(GetLastError());
    std::wstring raw(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(),
                             &size, WINHTTP_NO_HEADER_INDEX)) {
      fail(GetLastError());
    }
    raw.resize(size / sizeof(wchar_t));
    const std::string head = fromWide(raw);
    for (std::size_t start = 0; start < head.size();) {
      std::size_t end = head.find('\n', start);
      if (end == std::string::npos) end = head.size();
      takeHeaderLine(std::string_view(head).substr(start, end - start));
      start = end + 1;
    }
    if (method() == "HEAD") {
      ended_ = true;
      return;
    }
    // WinHTTP may end a body cut short as if it were whole: its announced
    // length is checked here, unless a transfer coding frames the body.
    if (!headerField("Transfer-Encoding")) {
      const std::int64_t length = contentLengthLong();
      if (length >= 0) expected_ = length;
    }
  }

  void receive() {
    pending_.resize(kReadPiece);
    position_ = 0;
    DWORD count = 0;
    if (!WinHttpReadData(request_.get(), pending_.data(), static_cast<DWORD>(pending_.size()), &count)) {
      pending_.clear();
      fail(GetLastError());
    }
    pending_.resize(count);
    received_ += count;
    if (count > 0) return;
    ended_ = true;
    if (expected_ && received_ < *expected_) {
      throw ioFailure("Premature EOF: " + std::to_string(received_) + " of " + std::to_string(*expected_) +
                      " bytes received (" + requestUrl() + ")");
    }
  }

  [[noreturn]] void fail(DWORD error) {
    const std::string where = " (" + requestUrl() + ")";
    if (untrusted_) {
      throw IoFailure(kSslHandshakeException,
                      "the server's certificate chain ends at no certificate of the trust store" + where);
    }
    switch (error) {
      case ERROR_WINHTTP_CANNOT_CONNECT:
        throw IoFailure(kConnectException, "Connection refused" + where);
      case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        throw IoFailure(kUnknownHostException, *uri().host + where);
      case ERROR_WINHTTP_TIMEOUT:
        throw IoFailure(kSocketTimeoutException, silenceMessage(limit_) + where);
      case ERROR_WINHTTP_SECURE_FAILURE:
      case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      case ERROR_WINHTTP_SECURE_INVALID_CA:
      case ERROR_WINHTTP_SECURE_INVALID_CERT:
      case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
      case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
        throw IoFailure(kSslHandshakeException, "the server's certificate was refused" + where);
      case ERROR_WINHTTP_CONNECTION_ERROR:
        throw ioFailure("Connection reset" + where);
      default:
        throw ioFailure("WinHTTP error " + std::to_string(error) + where);
    }
  }

  void release() {
    if (released_) return;
    released_ = true;
    request_.reset();
    connect_.reset();
    ended_ = true;
    pending_.clear();
    position_ = 0;
  }

  Handle connect_;
  Handle request_;
  std::optional<ProxyAddress> proxy_;
  std::optional<windows::CertificateStore> trusted_;
  bool untrusted_ = false;
  std::exception_ptr failure_;
  bool sent_ = false;
  bool released_ = false;
  bool ended_ = false;
  std::int64_t limit_ = 0;
  std::optional<std::int64_t> expected_;
  std::int64_t received_ = 0;
  std::string pending_;
  std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<UrlConnection> openHttpConnection(std::string_view url) {
  return std::make_unique<HttpConnection>(std::string(url), parseHttpUrl(url));
}

}  // namespace platform
