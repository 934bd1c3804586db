#include "platform/crypto_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/opensslv.h>

#include "platform/digest.h"
#include "platform/dynamic_library.h"

namespace platform {
namespace {

// A process that computes no digest never maps libcrypto. This test's
// program links nothing else that would map it, and each test runs in a
// process of its own.
TEST(CryptoLibrary, IsLoadedWhenTheFirstDigestIsMade) {
  const auto loaded = [] {
    return dlopen("libcrypto.so." BROD_EXPANDED_TEXT(OPENSSL_SHLIB_VERSION), RTLD_NOW | RTLD_NOLOAD) != nullptr;
  };
  EXPECT_FALSE(loaded());
  MessageDigest digest("SHA-1");
  digest.update("abc", 3);
  EXPECT_EQ(toHex(digest.digest()), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_TRUE(loaded());
}

}  // namespace
}  // namespace platform
