#include "dirizada/util/secret_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace dirizada::util {
namespace {

TEST(SecretMask, MasksOnlyTheUserInfoPassword) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"https://u:p@host/x", "https://u:****@host/x"},
      {"https://u:p@ss@host/x?y=@", "https://u:****@host/x?y=@"},
      {"https://u:p/w@host/x", "https://u:****@host/x"},
      {"https://u:p#w@host/x", "https://u:****@host/x"},
      {"https://u:p?w/@x@host/a@b", "https://u:****@host/a@b"},
      {"https://u:p@registry/@scope/x", "https://u:****@registry/@scope/x"},
      {"https://host:8080/a@b", "https://host:****@b"},
      {"https://u@host/x", "https://u@host/x"},
      {"https://host/x?a=b:c@d", "https://host/x?a=b:c@d"},
      {"file:/tmp/a", "file:/tmp/a"},
  };
  for (const auto& [url, masked] : cases) EXPECT_EQ(maskUrlUserInfo(url), masked) << url;
}

TEST(SecretMask, LeavesOutOnlyTheUserInfoPassword) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"https://u:p@host/x", "https://u@host/x"},     {"https://u:p@ss@host/x?y=@", "https://u@host/x?y=@"},
      {"https://:p@host/x", "https://@host/x"},       {"https://u@host/x", "https://u@host/x"},
      {"https://host:8080/x", "https://host:8080/x"}, {"https://host:8080/a@b", "https://host:8080/a@b"},
  };
  for (const auto& [url, stripped] : cases) EXPECT_EQ(withoutUrlPassword(url), stripped) << url;
}

}  // namespace
}  // namespace dirizada::util
