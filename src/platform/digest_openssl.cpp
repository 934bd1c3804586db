#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/digest.h"
#include "platform/failure.h"

namespace platform {
namespace {

const EVP_MD* algorithmNamed(std::string_view name) {
  if (name == "MD5") return EVP_md5();
  if (name == "SHA-1") return EVP_sha1();
  if (name == "SHA-256") return EVP_sha256();
  if (name == "SHA-512") return EVP_sha512();
  throw Failure(kNoSuchAlgorithmException, std::string(name) + " MessageDigest not available");
}

}  // namespace

struct MessageDigest::State {
  const EVP_MD* algorithm;
  EVP_MD_CTX* context;
};

MessageDigest::MessageDigest(std::string_view algorithm)
    : state_(std::make_unique<State>(State{algorithmNamed(algorithm), EVP_MD_CTX_new()})) {
  if (state_->context == nullptr || EVP_DigestInit_ex(state_->context, state_->algorithm, nullptr) != 1) {
    EVP_MD_CTX_free(state_->context);
    throw Failure(kNoSuchAlgorithmException, std::string(algorithm) + " MessageDigest cannot be initialised");
  }
}

MessageDigest::~MessageDigest() { EVP_MD_CTX_free(state_->context); }

void MessageDigest::update(const void* data, std::size_t size) { EVP_DigestUpdate(state_->context, data, size); }

std::string MessageDigest::digest() {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(state_->context, bytes, &size);
  EVP_DigestInit_ex(state_->context, state_->algorithm, nullptr);
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

std::string digestOfFile(std::string_view algorithm, const std::string& path, std::size_t chunkSize) {
  MessageDigest digest(algorithm);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ioFailure(path + ": " + std::strerror(errno));
  std::vector<char> chunk(chunkSize);
  for (;;) {
    const ssize_t count = ::read(fd, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      const int error = errno;
      ::close(fd);
      throw ioFailure(path + ": " + std::strerror(error));
    }
    if (count == 0) break;
    digest.update(chunk.data(), static_cast<std::size_t>(count));
  }
  ::close(fd);
  return digest.digest();
}

std::string toHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    hex.push_back(kDigits[value >> 4]);
    hex.push_back(kDigits[value & 0xF]);
  }
  return hex;
}

}  // namespace platform
