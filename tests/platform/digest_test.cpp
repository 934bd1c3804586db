/*
 * Checks MessageDigest against known values and checks that digestOfFile agrees with a digest fed
 * the whole content at once. A digest is built from an exact algorithm name, fed through update
 * and read through digest.
 */
#include "platform/digest.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

TEST(MessageDigest, KnownDigestsOfAbc) {
  const struct {
    const char* algorithm;
    const char* hex;
  } cases[] = {
      {"MD5", "900150983cd24fb0d6963f7d28e17f72"},
      {"SHA-1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"SHA-256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"SHA-512",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce8"
       "0e2a9ac94fa54ca49f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm);
    MessageDigest digest(c.algorithm);
    // Feeding "a" and then "bc" must give the hash of "abc", so the result cannot depend on where
    // the input is split.
    digest.update("a");
    digest.update("bc");
    EXPECT_EQ(toHex(digest.digest()), c.hex);
    // The digest starts over once read.
    digest.update("abc");
    EXPECT_EQ(toHex(digest.digest()), c.hex);
  }
}

TEST(MessageDigest, UnknownOrMisspelledNamesAreRefused) {
  // Names must match in case and hyphen: "SHA1" and "sha-1" are refused although "SHA-1" is known.
  for (const char* name : {"SHA1", "sha-1", "CRC32", ""}) {
    SCOPED_TRACE(name);
    try {
      MessageDigest digest(name);
      FAIL() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.typeName(), kNoSuchAlgorithmException);
    }
  }
}

TEST(MessageDigest, FileDigestStreamsInChunks) {
  testing_support::TempDir dir;
  std::string content;
  for (int i = 0; i < 5000; ++i) content += "line " + std::to_string(i) + "\n";
  dir.write("f", content);
  MessageDigest whole("SHA-256");
  whole.update(content);
  // The content is 48890 bytes, so chunks of 7 leave a short last one of 2 bytes.
  EXPECT_EQ(digestOfFile("SHA-256", dir.file("f"), 7), whole.digest());
  EXPECT_THROW(digestOfFile("SHA-256", dir.file("missing")), IoFailure);
}

}  // namespace
}  // namespace platform
