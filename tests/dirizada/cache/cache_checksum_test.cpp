/*
 * Exercises the reading of checksum files, whose layout differs from one repository to another.
 * The content may be text in several layouts or the raw bytes of a digest; text is searched in
 * passes, and the first acceptable candidate ends the search. A found value is kept as a number,
 * so letter case and leading zeros do not affect comparison, but its text can be shorter than the
 * digest.
 */
#include "dirizada/cache/cache_checksum.h"

#include <gtest/gtest.h>

namespace dirizada::cache {
namespace {

const std::string kSha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";

TEST(CacheChecksum, AcceptedLayouts) {
  const struct {
    const char* name;
    std::string content;
    std::string value;
  } cases[] = {
      {"bareLine", kSha1, kSha1},
      {"bareLineWithNewline", kSha1 + "\r\n", kSha1},
      {"upperCaseWithBlanks", "  900150983CD24FB0D6963F7D28E17F72  ", "900150983cd24fb0d6963f7d28e17f72"},
      {"sumAndFileName", kSha1 + "  lib-1.0.jar\n", kSha1},
      {"fileNameThenSum", "SHA1 (lib-1.0.jar) = " + kSha1, kSha1},
      {"groupsOfEight", "a9993e36 4706816a ba3e2571 7850c26c 9cd0d89d  lib.jar", kSha1},
      {"secondLine", "checksum of lib.jar:\n" + kSha1 + "\n", kSha1},
      {"leadingZerosDropped", "000000000000000000000000000000000000ab12", "ab12"},
      {"md5LengthInAnyFile", "900150983cd24fb0d6963f7d28e17f72", "900150983cd24fb0d6963f7d28e17f72"},
      {"sha512", std::string(128, 'f'), std::string(128, 'f')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = CacheChecksum::parseRawChecksum(c.content);
    // The assertion guards the dereference on the next line; a failure ends the whole test, so
    // later layouts are not tried.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->toString(), c.value);
  }
}

// A candidate must be hexadecimal and of a known digest length: 39 digits fail by one, and the two
// groups of eight join to only 16.
TEST(CacheChecksum, RefusedContents) {
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"39Digits", kSha1.substr(1)},
      {"notHex", "g" + kSha1.substr(1)},
      {"htmlPage", "<html><body>Not found</body></html>"},
      {"wrongLengthGroups", "a9993e36 4706816a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(CacheChecksum::parseRawChecksum(c.content));
  }
}

TEST(CacheChecksum, RawDigestsOfMd5AndSha1SizeOnly) {
  std::string raw20(20, '\x11');
  // This byte has its top bit set, so reading the digest as a signed number would give a negative
  // value instead of "9c11...".
  raw20[0] = '\x9c';
  EXPECT_EQ(CacheChecksum::parseRawChecksum(raw20)->toString(), "9c" + std::string(38, '1'));
  // Sixteen zero bytes are a valid digest with value zero, which prints as a single "0" and not as
  // an empty text.
  EXPECT_EQ(CacheChecksum::parseRawChecksum(std::string(16, '\x00'))->toString(), "0");
  // A raw SHA-256 digest is read as text, which these bytes are not.
  EXPECT_FALSE(CacheChecksum::parseRawChecksum(std::string(32, '\x9c')));
}

TEST(CacheChecksum, PassesRunInOrderAndStopAtTheFirstAccepted) {
  // Pass 1 joins the words of a line; pass 2 would find the second word.
  const std::vector<std::string> lines = {"0123456789abcdef 0123456789abcdef", std::string(40, 'e')};
  // The two words of 16 digits join to 32, a valid length, and the leading zero is dropped. The
  // 40-digit second line is acceptable too but comes later.
  EXPECT_EQ(CacheChecksum::parseChecksumLine(lines)->toString(), "123456789abcdef0123456789abcdef");
  int asked = 0;
  const auto candidates = [&]() -> std::optional<std::string> {
    ++asked;
    return std::string(32, 'a');
  };
  EXPECT_TRUE(CacheChecksum::findChecksum(candidates));
  // Candidates are pulled one at a time; the source is not asked again after the first acceptable
  // one.
  EXPECT_EQ(asked, 1);
}

TEST(CacheChecksum, ValuesCompareAsNumbers) {
  // The explicit length of 2 is needed because the bytes start with a zero, at which a plain C
  // string would end.
  EXPECT_EQ(Checksum::fromHex("000A"), Checksum::fromBytes(std::string("\x00\x0a", 2)));
  EXPECT_EQ(Checksum::fromHex("0a").toString(), "a");
  EXPECT_NE(Checksum::fromHex("0a"), Checksum::fromHex("a0"));
  EXPECT_TRUE(CacheChecksum::ifHexString(""));
  // Only lower-case digits pass here, although parseRawChecksum accepts upper-case content.
  EXPECT_FALSE(CacheChecksum::ifHexString("A"));
}

}  // namespace
}  // namespace dirizada::cache
