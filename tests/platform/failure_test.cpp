/*
 * Checks how a Failure and its causes are turned into text. Causes are held as std::exception_ptr,
 * so one chain can mix Failures, standard exceptions and thrown values of other types. A Failure
 * shows its own type name, a standard exception shows "std::exception" with its what() text, and
 * an int shows as "unknown exception" with no message.
 */
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace platform {
namespace {

// The pointer holds a copy of the argument under its static type. An int works too, which is how
// 42 stands for a thrown value that is no exception class.
std::exception_ptr captured(auto&& error) { return std::make_exception_ptr(error); }

TEST(Failure, TextFormsWithAndWithoutMessage) {
  const Failure withMessage(kIllegalArgumentException, "bad input");
  EXPECT_EQ(withMessage.toString(), "java.lang.IllegalArgumentException: bad input");
  EXPECT_STREQ(withMessage.what(), "java.lang.IllegalArgumentException: bad input");
  const Failure without(kRuntimeException, std::nullopt);
  EXPECT_EQ(without.toString(), "java.lang.RuntimeException");
  EXPECT_EQ(without.message(), std::nullopt);
  // An empty message differs from a missing one: the ": " stays, with nothing after it.
  const Failure emptyMessage(kRuntimeException, "");
  EXPECT_EQ(emptyMessage.toString(), "java.lang.RuntimeException: ");
}

TEST(Failure, FullReportListsTheCauseChainOutermostFirst) {
  const auto root = captured(std::runtime_error("disk gone"));
  // The chain is built from the inside out, because a Failure takes its cause when it is
  // constructed.
  const auto middle = captured(ioFailure("cannot read f", root));
  const Failure outer(kUncheckedIOException, "java.io.IOException: cannot read f", middle);
  EXPECT_EQ(outer.fullReport(),
            "java.io.UncheckedIOException: java.io.IOException: cannot read f\n"
            "Caused by: java.io.IOException: cannot read f\n"
            "Caused by: std::exception: disk gone");
  EXPECT_EQ(fullReport(captured(outer)), outer.fullReport());
}

TEST(Failure, ChainGivesEachLinkAsTheReportShowsIt) {
  // Reading inwards, a RuntimeException wraps an IOException, which wraps 42. Index 0 is the
  // outermost link.
  const auto chain =
      failureChain(captured(Failure(kRuntimeException, std::nullopt, captured(ioFailure("x", captured(42))))));
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[0].typeName, kRuntimeException);
  EXPECT_EQ(chain[0].message, std::nullopt);
  EXPECT_EQ(chain[1].typeName, kIOException);
  EXPECT_EQ(chain[1].message, "x");
  EXPECT_EQ(chain[2].typeName, "unknown exception");
  EXPECT_EQ(chain[2].message, std::nullopt);
  const auto standard = failureChain(captured(std::logic_error("oops")));
  ASSERT_EQ(standard.size(), 1u);
  EXPECT_EQ(standard[0].typeName, "std::exception");
  EXPECT_EQ(standard[0].message, "oops");
}

TEST(Failure, HelpersDescribeAnyException) {
  EXPECT_EQ(describe(captured(std::logic_error("oops"))), "std::exception: oops");
  EXPECT_EQ(describe(captured(42)), "unknown exception");
  EXPECT_EQ(fullReport(captured(std::logic_error("oops"))), "std::exception: oops");
  EXPECT_EQ(messageOf(captured(Failure(kException, std::nullopt))), std::nullopt);
  EXPECT_EQ(messageOf(captured(Failure(kException, "m"))), "m");
  EXPECT_EQ(messageOf(captured(std::logic_error("oops"))), "oops");
  // A Failure without a message and a value that is no exception both give nullopt, so this result
  // alone does not tell them apart.
  EXPECT_EQ(messageOf(captured(42)), std::nullopt);
}

TEST(Failure, IoFailuresAreCaughtApartAndAsFailures) {
  // A throw uses the static type of its operand, so ioFailure must return an IoFailure, not a
  // plain Failure, for this handler to match.
  try {
    throw ioFailure("f: No such file or directory");
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.typeName(), kIOException);
  }
  EXPECT_THROW(throw ioFailure("x"), Failure);
}

}  // namespace
}  // namespace platform
