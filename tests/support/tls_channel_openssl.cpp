// The TLS side of the test servers, over OpenSSL.

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <csignal>
#include <stdexcept>

#include "support/http_test_server.h"

namespace testing_support {
namespace {

// Owns the SSL object but not the socket beneath it: SSL_set_fd leaves closing the descriptor to
// others.
class TlsChannel : public Channel {
 public:
  explicit TlsChannel(SSL* ssl) : ssl_(ssl) {}
  ~TlsChannel() override {
    SSL_shutdown(ssl_);
    SSL_free(ssl_);
  }
  std::size_t read(char* buffer, std::size_t size) override {
    const int count = SSL_read(ssl_, buffer, static_cast<int>(size));
    // The end of the stream and an error both read as 0, so a caller cannot tell them apart.
    return count > 0 ? static_cast<std::size_t>(count) : 0;
  }
  bool write(std::string_view bytes) override {
    // An empty write succeeds without reaching SSL_write, whose result for zero bytes is not
    // defined.
    return bytes.empty() || SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) > 0;
  }

 private:
  SSL* ssl_;
};

// The caller owns the returned context and must free it.
SSL_CTX* serverContext(const TlsIdentity& identity) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (SSL_CTX_use_certificate_chain_file(context, identity.certificateFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, identity.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    SSL_CTX_free(context);
    throw std::runtime_error("cannot load the test server's certificate");
  }
  return context;
}

}  // namespace

// Does the handshake on a connected socket. A client that refuses the certificate gives null,
// while unreadable certificate files throw. The files are loaded again on every call.
std::unique_ptr<Channel> acceptTlsChannel(int fd, const TlsIdentity& identity) {
  SSL_CTX* context = serverContext(identity);
  SSL* ssl = SSL_new(context);
  SSL_CTX_free(context);  // the connection holds its own reference
  SSL_set_fd(ssl, fd);
  if (SSL_accept(ssl) != 1) {
    // The error queue belongs to the thread, so leftovers could be blamed on its next connection.
    ERR_clear_error();
    SSL_free(ssl);
    return nullptr;
  }
  return std::make_unique<TlsChannel>(ssl);
}

HttpTestServer::HttpTestServer(Handler handler, TlsIdentity tls)
    : HttpTestServer(
          std::move(handler), [tls = std::move(tls)](int fd) { return acceptTlsChannel(fd, tls); }, "https") {
  // TLS writes to a client that has gone would otherwise end the test process.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace testing_support
