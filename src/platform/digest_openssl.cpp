/*
 * Implements MessageDigest on OpenSSL's EVP calls, reached through the CryptoLibrary table. The
 * constructor picks the algorithm and starts a context, update feeds it, and digest finishes it
 * and starts it again, so one object can hash several inputs in turn.
 */
#include <string>

#include "platform/crypto_library.h"
#include "platform/digest.h"
#include "platform/failure.h"

namespace platform {
namespace {

const EVP_MD* algorithmNamed(std::string_view name) {
  const CryptoLibrary& crypto = CryptoLibrary::get();
  if (name == "MD5") return crypto.md5();
  if (name == "SHA-1") return crypto.sha1();
  if (name == "SHA-256") return crypto.sha256();
  if (name == "SHA-512") return crypto.sha512();
  throw Failure(kNoSuchAlgorithmException, std::string(name) + " MessageDigest not available");
}

}  // namespace

// The algorithm is kept beside the context because digest needs it to start over. It belongs to
// OpenSSL and is not freed; the context is owned here.
struct MessageDigest::State {
  const EVP_MD* algorithm;
  EVP_MD_CTX* context;
};

MessageDigest::MessageDigest(std::string_view algorithm)
    : state_(std::make_unique<State>(State{algorithmNamed(algorithm), CryptoLibrary::get().mdContextNew()})) {
  const CryptoLibrary& crypto = CryptoLibrary::get();
  // The destructor does not run when a constructor throws, so the context is freed here. Freeing a
  // null context does nothing.
  if (state_->context == nullptr || crypto.digestInit(state_->context, state_->algorithm, nullptr) != 1) {
    crypto.mdContextFree(state_->context);
    throw Failure(kNoSuchAlgorithmException, std::string(algorithm) + " MessageDigest cannot be initialised");
  }
}

MessageDigest::~MessageDigest() { CryptoLibrary::get().mdContextFree(state_->context); }

void MessageDigest::update(const void* data, std::size_t size) {
  CryptoLibrary::get().digestUpdate(state_->context, data, size);
}

std::string MessageDigest::digest() {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const CryptoLibrary& crypto = CryptoLibrary::get();
  // Finalising sets size to the bytes written, 32 for SHA-256, so only that part of the buffer is
  // returned. The context takes no more data until it is initialised again.
  crypto.digestFinal(state_->context, bytes, &size);
  crypto.digestInit(state_->context, state_->algorithm, nullptr);
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

}  // namespace platform
