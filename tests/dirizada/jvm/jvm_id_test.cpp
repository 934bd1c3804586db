/*
 * Checks how a JVM id string is split into a JDK name and a version constraint, and which JDK name
 * is the default for an operating system and CPU. The id cases go through one helper that flattens
 * the optional pair to text, so a row can state either a pair or its absence.
 */
#include "dirizada/jvm/jvm_id.h"

#include <gtest/gtest.h>

namespace dirizada::jvm {
namespace {

std::string pairOf(std::string_view id, const std::optional<std::string>& jdk = "temurin",
                   const std::optional<std::string>& version = "[1,)") {
  auto pair = idToNameVersion(id, jdk, version);
  return pair ? pair->first + " | " + pair->second : "none";
}

TEST(JvmIdTest, Grammar) {
  // A bare version gains a trailing plus unless it already ends in one, so 17 becomes 17+ while
  // 17++ stays. A version after a separator is kept as written, and @ takes precedence over a
  // colon: a:b@c splits into a:b and c.
  const std::pair<std::string, std::string> cases[] = {
      {"17", "temurin | 17+"},
      {"17+", "temurin | 17+"},
      {"17++", "temurin | 17++"},
      {"21.0.2", "temurin | 21.0.2+"},
      {"zulu", "zulu | [1,)"},
      {"system", "system | [1,)"},
      {"zulu:17", "zulu | 17"},
      {"zulu@17", "zulu | 17"},
      {"temurin@17:x", "temurin | 17:x"},
      {"a:b@c", "a:b | c"},
      {"@17", " | 17"},
      {"\xd9\xa1\xd9\xa7", "temurin | \xd9\xa1\xd9\xa7+"},  // Arabic-Indic digits count as digits
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9 | [1,)"},
      {"", "none"},
      {"_x", "none"},
      {" 17", "none"},
      {"[17,18)", "none"},
      {"\xff", "none"},
  };
  for (const auto& [id, expected] : cases) EXPECT_EQ(pairOf(id), expected) << id;
}

TEST(JvmIdTest, MissingDefaultsLeaveBareIdsWithoutPair) {
  EXPECT_EQ(pairOf("17", std::nullopt), "none");
  EXPECT_EQ(pairOf("zulu", "temurin", std::nullopt), "none");
  EXPECT_EQ(pairOf("zulu:17", std::nullopt, std::nullopt), "zulu | 17");
}

TEST(JvmIdTest, DefaultJdkNames) {
  EXPECT_EQ(defaultJdkNameFor("darwin", "arm64"), "zulu");
  EXPECT_EQ(defaultJdkNameFor("windows", "arm64"), "liberica");
  EXPECT_EQ(defaultJdkNameFor("darwin", "amd64"), "temurin");
  EXPECT_EQ(defaultJdkNameFor("linux", "arm64"), "temurin");
  EXPECT_EQ(defaultJdkNameFor("Darwin", "arm64"), "temurin");
  EXPECT_EQ(defaultJdkName(), "temurin");  // this machine: linux, amd64
}

}  // namespace
}  // namespace dirizada::jvm
