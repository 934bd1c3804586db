#include "dirizada/util/percent_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace dirizada::util {
namespace {

TEST(PercentDecoding, DecodesWellFormedEscapesAndKeepsMalformedOnes) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"%2e%2E/a", "../a"}, {"a%5Cb", "a\\b"}, {"%41%4a%4A", "AJJ"}, {"%2", "%2"},
      {"%zz%2e", "%zz."},   {"100%", "100%"},  {"%%2f", "%/"},       {"plain", "plain"},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(percentDecoded(text), decoded) << text;
}

}  // namespace
}  // namespace dirizada::util
