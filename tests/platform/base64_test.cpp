/*
 * Checks the Base64 encoder and decoder against tables: one goes both ways, with and without
 * padding, and the other pins the exact failure text for malformed input.
 */
#include "platform/base64.h"

#include <gtest/gtest.h>

#include "support/failure_text.h"

namespace platform {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesWithPaddingAndDecodesWithOrWithout) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"\xff\xfe\xfd", "//79"},
      {"\xfb\xef", "++8="},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64Encode(bytesOf(plain)), encoded);
    EXPECT_EQ(base64Decode(encoded), bytesOf(plain)) << encoded;
    std::string unpadded(encoded);
    // For "Zg==" the last character other than '=' is at 1, so erasing from 2 leaves "Zg". For ""
    // the search gives npos, and npos + 1 wraps to 0, which erases nothing.
    unpadded.erase(unpadded.find_last_not_of('=') + 1);
    EXPECT_EQ(base64Decode(unpadded), bytesOf(plain)) << unpadded;
  }
}

TEST(Base64, RefusesWhatIsNotBase64) {
  // "Zm9vY" has one character left after a full group of four; it carries 6 bits, too few for a
  // byte.
  const std::pair<const char*, const char*> cases[] = {
      {"Zm9v-A==", "java.lang.IllegalArgumentException: Illegal base64 character 2d"},
      {"Zm 9v", "java.lang.IllegalArgumentException: Illegal base64 character 20"},
      {"Zm9vY", "java.lang.IllegalArgumentException: Last unit does not have enough valid bits"},
      {"Zg=", "java.lang.IllegalArgumentException: Input byte array has an incorrect ending byte at 2"},
      {"Zg==Zg==", "java.lang.IllegalArgumentException: Input byte array has an incorrect ending byte at 2"},
      {"=", "java.lang.IllegalArgumentException: Input byte array has an incorrect ending byte at 0"},
  };
  for (const auto& [text, failure] : cases) {
    EXPECT_EQ(testing_support::failureText([&] { base64Decode(text); }), failure) << text;
  }
}

}  // namespace
}  // namespace platform
