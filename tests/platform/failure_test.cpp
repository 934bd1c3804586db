#include "platform/failure.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace platform {
namespace {

std::exception_ptr captured(auto&& error) { return std::make_exception_ptr(error); }

TEST(Failure, TextFormsWithAndWithoutMessage) {
  const Failure withMessage(kIllegalArgumentException, "bad input");
  EXPECT_EQ(withMessage.toString(), "java.lang.IllegalArgumentException: bad input");
  EXPECT_STREQ(withMessage.what(), "java.lang.IllegalArgumentException: bad input");
  const Failure without(kRuntimeException, std::nullopt);
  EXPECT_EQ(without.toString(), "java.lang.RuntimeException");
  EXPECT_EQ(without.message(), std::nullopt);
  const Failure emptyMessage(kRuntimeException, "");
  EXPECT_EQ(emptyMessage.toString(), "java.lang.RuntimeException: ");
}

TEST(Failure, FullReportListsTheCauseChainOutermostFirst) {
  const auto root = captured(std::runtime_error("disk gone"));
  const auto middle = captured(ioFailure("cannot read f", root));
  const Failure outer(kUncheckedIOException, "java.io.IOException: cannot read f", middle);
  EXPECT_EQ(outer.fullReport(),
            "java.io.UncheckedIOException: java.io.IOException: cannot read f\n"
            "Caused by: java.io.IOException: cannot read f\n"
            "Caused by: std::exception: disk gone");
  EXPECT_EQ(fullReport(captured(outer)), outer.fullReport());
}

TEST(Failure, HelpersDescribeAnyException) {
  EXPECT_EQ(describe(captured(std::logic_error("oops"))), "std::exception: oops");
  EXPECT_EQ(describe(captured(42)), "unknown exception");
  EXPECT_EQ(fullReport(captured(std::logic_error("oops"))), "std::exception: oops");
  EXPECT_EQ(messageOf(captured(Failure(kException, std::nullopt))), std::nullopt);
  EXPECT_EQ(messageOf(captured(Failure(kException, "m"))), "m");
  EXPECT_EQ(messageOf(captured(std::logic_error("oops"))), "oops");
  EXPECT_EQ(messageOf(captured(42)), std::nullopt);
}

TEST(Failure, IoFailuresAreCaughtApartAndAsFailures) {
  try {
    throw ioFailure("f: No such file or directory");
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.typeName(), kIOException);
  }
  EXPECT_THROW(throw ioFailure("x"), Failure);
}

}  // namespace
}  // namespace platform
