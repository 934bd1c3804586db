/*
 * Checks that toC appends one NUL, fromC drops the NULs after the text, and an absent string stays
 * absent.
 */
#include "dirizada/windows_helper/c_string.h"

#include <gtest/gtest.h>

namespace dirizada::windows_helper {
namespace {

TEST(CString, ConvertsByteStrings) {
  EXPECT_EQ(CString::toC("PATH"), std::string("PATH\0", 5));
  EXPECT_EQ(CString::fromC(std::string("ab\0\0\0", 5)), "ab");
  EXPECT_EQ(CString::fromC(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace dirizada::windows_helper
