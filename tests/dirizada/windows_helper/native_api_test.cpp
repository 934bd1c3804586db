/*
 * Checks that without an installed native API a second get fails with the same link error as the
 * first, and pins the resource path of the library.
 */
#include "dirizada/windows_helper/native_api.h"

#include <gtest/gtest.h>

#include "support/failure_text.h"

namespace dirizada::windows_helper {
namespace {

using testing_support::failureText;

TEST(NativeApi, AMissingLibraryFailsWithTheLinkFailureEveryTime) {
  NativeApi::set(nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(failureText([] { NativeApi::get(); }).find("java.lang.UnsatisfiedLinkError"), std::string::npos);
  }
  EXPECT_EQ(LoadWindowsLibrary::dllResourcePath(), "META-INF/native/windows64/dadodododu-0.3.3.dll");
}

}  // namespace
}  // namespace dirizada::windows_helper
