/*
 * Implements MessageDigest on Windows CNG. The constructor finds the shared provider for the
 * algorithm, asks it for the digest length and creates a hash object. Update feeds that object;
 * digest finishes it and puts a new one in its place. Providers are shared by all digests, while
 * each digest owns its hash handle.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <limits>
#include <string>

#include "platform/digest.h"
#include "platform/failure.h"

namespace platform {
namespace {

// Windows' own hash providers (CNG), opened once per algorithm for the
// process: a provider serves any number of hashes on any thread.
BCRYPT_ALG_HANDLE providerNamed(std::string_view name) {
  struct Provider {
    std::string_view name;
    const wchar_t* id;
  };
  static constexpr Provider kProviders[] = {{"MD5", BCRYPT_MD5_ALGORITHM},
                                            {"SHA-1", BCRYPT_SHA1_ALGORITHM},
                                            {"SHA-256", BCRYPT_SHA256_ALGORITHM},
                                            {"SHA-512", BCRYPT_SHA512_ALGORITHM}};
  // Runs parallel to kProviders: the same index names the algorithm and holds its handle.
  static BCRYPT_ALG_HANDLE opened[std::size(kProviders)] = {};
  // Initialising a static makes the loop run once, with other threads waiting until it is done. A
  // provider that fails to open stays null, so only its own algorithm is reported as unavailable.
  static const bool all = [] {
    for (std::size_t i = 0; i < std::size(kProviders); ++i) {
      if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened[i], kProviders[i].id, nullptr, 0))) opened[i] = nullptr;
    }
    return true;
  }();
  (void)all;
  for (std::size_t i = 0; i < std::size(kProviders); ++i) {
    if (kProviders[i].name != name) continue;
    if (opened[i] == nullptr) break;
    return opened[i];
  }
  throw Failure(kNoSuchAlgorithmException, std::string(name) + " MessageDigest not available");
}

BCRYPT_HASH_HANDLE newHash(BCRYPT_ALG_HANDLE provider, std::string_view name) {
  BCRYPT_HASH_HANDLE hash = nullptr;
  // With no buffer given for the hash object, CNG allocates its memory itself and releases it in
  // BCryptDestroyHash.
  if (!BCRYPT_SUCCESS(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0))) {
    throw Failure(kNoSuchAlgorithmException, std::string(name) + " MessageDigest cannot be initialised");
  }
  return hash;
}

}  // namespace

// The name is kept for the error text, should digest fail to create the next hash.
struct MessageDigest::State {
  std::string name;
  BCRYPT_ALG_HANDLE provider;
  BCRYPT_HASH_HANDLE hash;
  DWORD size;
};

MessageDigest::MessageDigest(std::string_view algorithm) {
  BCRYPT_ALG_HANDLE provider = providerNamed(algorithm);
  DWORD size = 0, written = 0;
  // The length in bytes, such as 32 for SHA-256, later sizes the output of digest.
  if (!BCRYPT_SUCCESS(
          BCryptGetProperty(provider, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&size), sizeof size, &written, 0))) {
    throw Failure(kNoSuchAlgorithmException, std::string(algorithm) + " MessageDigest cannot be initialised");
  }
  state_ = std::make_unique<State>(State{std::string(algorithm), provider, newHash(provider, algorithm), size});
}

// Only the hash is released; the provider stays open for other digests.
MessageDigest::~MessageDigest() { BCryptDestroyHash(state_->hash); }

void MessageDigest::update(const void* data, std::size_t size) {
  // BCryptHashData takes at most 4 GiB a call.
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // On a 64-bit build, 5 GiB goes in as 4294967295 bytes and then 1073741825.
    const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size, std::numeric_limits<ULONG>::max()));
    BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes), piece, 0);
    bytes += piece, size -= piece;
  }
}

std::string MessageDigest::digest() {
  std::string bytes(state_->size, '\0');
  BCryptFinishHash(state_->hash, reinterpret_cast<PUCHAR>(bytes.data()), state_->size, 0);
  // A finished hash cannot be fed again; the digest starts over in a new one.
  BCryptDestroyHash(state_->hash);
  state_->hash = newHash(state_->provider, state_->name);
  return bytes;
}

}  // namespace platform
