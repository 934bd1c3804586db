/*
 * Checks that opening a library and looking up a symbol either work or throw a Failure with Java's
 * UnsatisfiedLinkError type name and a message naming what was not found.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include "platform/failure.h"

namespace platform {
namespace {

TEST(DynamicLibrary, LoadsALibraryAndFindsItsSymbols) {
  // This is the file name of glibc, so the test needs a Linux system that uses it.
  DynamicLibrary libc = DynamicLibrary::open("libc.so.6");
  EXPECT_NE(libc.symbol("getpid"), nullptr);
  try {
    libc.symbol("no_such_symbol_here");
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.typeName(), "java.lang.UnsatisfiedLinkError");
    EXPECT_NE(failure.message().value_or("").find("no_such_symbol_here"), std::string::npos);
  }
}

TEST(DynamicLibrary, AMissingFileIsAnUnsatisfiedLink) {
  try {
    DynamicLibrary::open("/nonexistent/libnothing.so");
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.typeName(), "java.lang.UnsatisfiedLinkError");
    EXPECT_NE(failure.message().value_or("").find("/nonexistent/libnothing.so"), std::string::npos);
  }
}

}  // namespace
}  // namespace platform
