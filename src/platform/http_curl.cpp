// HTTP connections over libcurl, loaded when the first request is sent
// (platform/curl_library.h). Each connection drives its own multi handle,
// so the body can be pulled by the caller: the write callback fills a bounded
// buffer and pauses the transfer when it is full, and reading drains the
// buffer and lets the transfer continue. Connections and DNS answers are
// shared process-wide through one share handle.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/curl_library.h"
#include "platform/failure.h"
#include "platform/http_connection_base.h"
#include "platform/properties.h"
#include "platform/proxy_selection.h"
#include "platform/trust_store.h"

namespace platform {
namespace {

constexpr std::size_t kBufferLimit = 1 << 20;
constexpr std::size_t kReceiveBufferSize = 512 << 10;

// One curl_global_init for the process, and the share handle with a lock per
// kind of shared data.
class CurlProcess {
 public:
  static CurlProcess& get() {
    // Never destroyed: pool threads may still transfer while the process exits.
    static CurlProcess* instance = new CurlProcess();
    return *instance;
  }
  const CurlLibrary& library() const { return curl_; }
  CURLSH* share() const { return share_; }

  // The handles of one transfer. New ones cost a socket pair with its set-up
  // and a fresh receive buffer on every request, so the pairs of ended
  // transfers are kept for the next ones.
  struct Handles {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
  };
  Handles acquire() {
    {
      std::lock_guard lock(idleGuard_);
      if (!idle_.empty()) {
        const Handles handles = idle_.back();
        idle_.pop_back();
        return handles;
      }
    }
    return {curl_.easyInit(), curl_.multiInit()};
  }
  /// Takes back handles whose transfer has been removed from the multi handle.
  void recycle(Handles handles) {
    curl_.easyReset(handles.easy);
    {
      std::lock_guard lock(idleGuard_);
      if (idle_.size() < kIdleHandles) {
        idle_.push_back(handles);
        return;
      }
    }
    curl_.easyCleanup(handles.easy);
    curl_.multiCleanup(handles.multi);
  }

 private:
  CurlProcess() : curl_(CurlLibrary::get()) {
    curl_.globalInit(CURL_GLOBAL_DEFAULT);
    share_ = curl_.shareInit();
    curl_.shareSetopt(share_, CURLSHOPT_LOCKFUNC, &CurlProcess::lock);
    curl_.shareSetopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlProcess::unlock);
    curl_.shareSetopt(share_, CURLSHOPT_USERDATA, this);
    curl_.shareSetopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_.shareSetopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  }
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<CurlProcess*>(self)->locks_[static_cast<std::size_t>(data) % kLocks].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CurlProcess*>(self)->locks_[static_cast<std::size_t>(data) % kLocks].unlock();
  }

  static constexpr std::size_t kLocks = 16;
  static constexpr std::size_t kIdleHandles = 8;
  const CurlLibrary& curl_;
  CURLSH* share_;
  std::array<std::mutex, kLocks> locks_;
  std::mutex idleGuard_;
  std::vector<Handles> idle_;
};

// The trust store named by the property, loaded again only when the property
// or the password changes.
class TrustStoreCache {
 public:
  static std::optional<std::string> pemFor(const Properties& properties) {
    static TrustStoreCache cache;
    const std::optional<std::string> path = properties.get("javax.net.ssl.trustStore");
    if (!path) return std::nullopt;
    const std::optional<std::string> password = properties.get("javax.net.ssl.trustStorePassword");
    std::lock_guard lock(cache.guard_);
    if (!cache.pem_ || cache.path_ != *path || cache.password_ != password) {
      cache.pem_ = trustStorePem(*path, password);
      cache.path_ = *path;
      cache.password_ = password;
    }
    return cache.pem_;
  }

 private:
  std::mutex guard_;
  std::string path_;
  std::optional<std::string> password_;
  std::optional<std::string> pem_;
};

class HttpConnection : public HttpConnectionBase {
 public:
  using HttpConnectionBase::HttpConnectionBase;
  ~HttpConnection() override { release(); }

  std::int64_t lastModified() override {
    const std::optional<std::string> date = headerField("Last-Modified");
    if (!date) return 0;
    const time_t seconds = curl_->getdate(date->c_str(), nullptr);
    return seconds > 0 ? static_cast<std::int64_t>(seconds) * 1000 : 0;
  }

  void disconnect() override { release(); }

  // Reads up to `size` body bytes, pulling more from the network as needed.
  std::ptrdiff_t readBody(char* buffer, std::size_t size) override {
    awaitHeaders();
    if (position_ == pending_.size() && !done_) beginWait();
    while (position_ == pending_.size() && !done_) pump();
    if (position_ < pending_.size()) {
      const std::size_t count = std::min(size, pending_.size() - position_);
      std::memcpy(buffer, pending_.data() + position_, count);
      position_ += count;
      if (position_ == pending_.size()) {
        pending_.clear();
        position_ = 0;
        if (paused_) {
          paused_ = false;
          curl_->easyPause(easy_, CURLPAUSE_CONT);
        }
      }
      return static_cast<std::ptrdiff_t>(count);
    }
    failIfBroken();
    return -1;
  }
  std::size_t bufferedBody() const override { return pending_.size() - position_; }

 private:
  void start() {
    if (startFailure_) std::rethrow_exception(startFailure_);
    if (started_) return;
    started_ = true;
    markSent();
    try {
      if (released_) throw ioFailure("connection to " + requestUrl() + " already closed");
      CurlProcess& process = CurlProcess::get();
      curl_ = &process.library();
      const CurlProcess::Handles handles = process.acquire();
      easy_ = handles.easy;
      multi_ = handles.multi;
      if (!easy_ || !multi_) throw ioFailure("cannot create an HTTP connection");
      configure(process);
      curl_->multiAddHandle(multi_, easy_);
    } catch (...) {
      // A connection that could not start keeps failing the same way.
      startFailure_ = std::current_exception();
      release();
      throw;
    }
  }

  void configure(CurlProcess& process) {
    const Properties& properties = Properties::process();
    curl_->easySetopt(easy_, CURLOPT_URL, requestUrl().c_str());
    curl_->easySetopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easySetopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_->easySetopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_->easySetopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_->easySetopt(easy_, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_->easySetopt(easy_, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    curl_->easySetopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // Fewer, larger deliveries: a large body costs fewer callbacks and copies.
    curl_->easySetopt(easy_, CURLOPT_BUFFERSIZE, static_cast<long>(kReceiveBufferSize));
    curl_->easySetopt(easy_, CURLOPT_SHARE, process.share());
    curl_->easySetopt(easy_, CURLOPT_ERRORBUFFER, error_);
    curl_->easySetopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_->easySetopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_->easySetopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_->easySetopt(easy_, CURLOPT_HEADERFUNCTION, &HttpConnection::onHeader);
    curl_->easySetopt(easy_, CURLOPT_HEADERDATA, this);
    curl_->easySetopt(easy_, CURLOPT_WRITEFUNCTION, &HttpConnection::onBody);
    curl_->easySetopt(easy_, CURLOPT_WRITEDATA, this);
    if (method() == "HEAD") {
      curl_->easySetopt(easy_, CURLOPT_NOBODY, 1L);
    } else if (method() != "GET") {
      curl_->easySetopt(easy_, CURLOPT_CUSTOMREQUEST, method().c_str());
    }
    configureProxy(properties);
    configureTrust(properties);
    // Without these curl adds an "Accept" of its own and nothing else.
    for (const auto& [name, value] : requestHeaders()) {
      headerList_ = curl_->slistAppend(headerList_, (name + ": " + value).c_str());
    }
    curl_->easySetopt(easy_, CURLOPT_HTTPHEADER, headerList_);
  }

  // The proxy comes from the property store alone: always set, "" for none,
  // so that curl never takes one from the environment.
  void configureProxy(const Properties& properties) {
    const std::string host = uri().host ? *uri().host : "";
    const std::optional<ProxyAddress> proxy = proxyFor(properties, *uri().scheme, host);
    curl_->easySetopt(easy_, CURLOPT_NOPROXY, "");
    if (!proxy) {
      curl_->easySetopt(easy_, CURLOPT_PROXY, "");
      return;
    }
    const bool literal = proxy->host.find(':') != std::string::npos && !proxy->host.starts_with('[');
    proxyUrl_ = "http://" + (literal ? "[" + proxy->host + "]" : proxy->host) + ":" + std::to_string(proxy->port);
    curl_->easySetopt(easy_, CURLOPT_PROXY, proxyUrl_.c_str());
    if (const auto authenticator = currentProxyAuthenticator()) {
      if (const auto credentials = (*authenticator)("http", proxy->host, proxy->port)) {
        proxyUser_ = credentials->first;
        proxyPassword_ = credentials->second;
        curl_->easySetopt(easy_, CURLOPT_PROXYUSERNAME, proxyUser_.c_str());
        curl_->easySetopt(easy_, CURLOPT_PROXYPASSWORD, proxyPassword_.c_str());
        // Asks first without credentials, and sends them only after a 407.
        curl_->easySetopt(easy_, CURLOPT_PROXYAUTH, CURLAUTH_BASIC | CURLAUTH_ONLY);
      }
    }
  }

  void configureTrust(const Properties& properties) {
    const std::optional<std::string> pem = TrustStoreCache::pemFor(properties);
    if (!pem) return;
    trustPem_ = *pem;
    curl_blob blob{trustPem_.data(), trustPem_.size(), CURL_BLOB_NOCOPY};
    curl_->easySetopt(easy_, CURLOPT_CAINFO_BLOB, &blob);
    curl_->easySetopt(easy_, CURLOPT_CAPATH, nullptr);
  }

  static std::size_t onHeader(char* data, std::size_t, std::size_t size, void* self) {
    auto& connection = *static_cast<HttpConnection*>(self);
    connection.heardAt_ = std::chrono::steady_clock::now();
    connection.takeHeaderLine(std::string_view(data, size));
    return size;
  }

  static std::size_t onBody(char* data, std::size_t, std::size_t size, void* self) {
    auto& connection = *static_cast<HttpConnection*>(self);
    connection.heardAt_ = std::chrono::steady_clock::now();
    connection.headersReady_ = true;
    if (connection.pending_.size() >= kBufferLimit) {
      connection.paused_ = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    connection.pending_.append(data, size);
    return size;
  }

  // Moves the transfer on until something happens: body bytes, its end, or
  // (while paused) nothing more can be done.
  void pump() {
    int running = 0;
    curl_->multiPerform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = curl_->multiInfoRead(multi_, &queued)) {
      if (message->msg == CURLMSG_DONE) {
        done_ = true;
        headersReady_ = true;
        result_ = message->data.result;
      }
    }
    if (done_ || paused_ || !pending_.empty()) return;
    const std::int64_t limit = silenceLimitMillis();
    const std::int64_t silent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - heardAt_).count();
    if (silent >= limit) {
      // A server that accepted and went quiet would otherwise hold the
      // transfer for good; ending it here lets it take the road of any other
      // broken transfer.
      done_ = true;
      headersReady_ = true;
      result_ = CURLE_OPERATION_TIMEDOUT;
      std::snprintf(error_, sizeof error_, "%s", silenceMessage(limit).c_str());
      return;
    }
    curl_->multiPoll(multi_, nullptr, 0, static_cast<int>(std::clamp<std::int64_t>(limit - silent, 1, 1000)), nullptr);
  }

  // Silence is counted from the last byte or from when the caller began to
  // wait, whichever is later: time the caller spent elsewhere is no silence.
  void beginWait() { heardAt_ = std::max(heardAt_, std::chrono::steady_clock::now()); }

  void awaitHeaders() override {
    start();
    if (!headersReady_) beginWait();
    while (!headersReady_) pump();
    if (status() < 0 || (done_ && result_ != CURLE_OK && !hasResponseHeaders())) failIfBroken();
  }

  void failIfBroken() {
    if (result_ == CURLE_OK) return;
    const std::string reason = std::string(*error_ ? error_ : curl_->easyStrerror(result_)) + " (" + requestUrl() + ")";
    switch (result_) {
      case CURLE_COULDNT_CONNECT:
        throw IoFailure(kConnectException, reason);
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY:
        throw IoFailure(kUnknownHostException, reason);
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_SSL_CACERT_BADFILE:
        throw IoFailure(kSslHandshakeException, reason);
      case CURLE_OPERATION_TIMEDOUT:
        throw IoFailure(kSocketTimeoutException, reason);
      case CURLE_PARTIAL_FILE:
        throw ioFailure("Premature EOF: " + reason);
      default:
        throw ioFailure(reason);
    }
  }

  void release() {
    if (released_) return;
    released_ = true;
    // Without the library (a connection never started) there is nothing to free.
    if (curl_) {
      if (multi_ && easy_) {
        curl_->multiRemoveHandle(multi_, easy_);
        CurlProcess::get().recycle({easy_, multi_});
      } else {
        if (easy_) curl_->easyCleanup(easy_);
        if (multi_) curl_->multiCleanup(multi_);
      }
      curl_->slistFreeAll(headerList_);
    }
    easy_ = nullptr;
    multi_ = nullptr;
    headerList_ = nullptr;
    done_ = true;
    headersReady_ = true;
  }

  std::string proxyUrl_;
  std::string proxyUser_;
  std::string proxyPassword_;
  std::string trustPem_;

  const CurlLibrary* curl_ = nullptr;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  curl_slist* headerList_ = nullptr;
  char error_[CURL_ERROR_SIZE] = {};
  std::exception_ptr startFailure_;
  bool started_ = false;
  bool released_ = false;
  bool headersReady_ = false;
  bool done_ = false;
  bool paused_ = false;
  CURLcode result_ = CURLE_OK;
  std::chrono::steady_clock::time_point heardAt_;
  std::string pending_;
  std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<UrlConnection> openHttpConnection(std::string_view url) {
  return std::make_unique<HttpConnection>(std::string(url), parseHttpUrl(url));
}

}  // namespace platform
