/*
 * Checks that a Result made from an Outcome keeps its value or error, and that toOption drops the
 * error.
 */
#include "brod/api/daemon/result.h"

#include <gtest/gtest.h>

namespace brod::api::daemon {
namespace {

TEST(DaemonResult, FromEitherAndToOption) {
  const Result<int> success = Result<int>::fromEither(flagwise::Outcome<int>::success(4));
  const Result<int> failure = Result<int>::fromEither(flagwise::Outcome<int>::failure("bad"));
  EXPECT_EQ(success, Result<int>(Result<int>::Success{4}));
  EXPECT_EQ(failure, Result<int>(Result<int>::Failure{"bad"}));
  EXPECT_EQ(success.toOption(), 4);
  EXPECT_EQ(failure.toOption(), std::nullopt);
  EXPECT_EQ(failure.failure()->error, "bad");
  // Both are successes, so this shows that equality also compares the held value.
  EXPECT_NE(success, Result<int>(Result<int>::Success{5}));
}

}  // namespace
}  // namespace brod::api::daemon
