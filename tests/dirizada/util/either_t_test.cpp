#include "dirizada/util/either_t.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/failure.h"

namespace dirizada::util {
namespace {

using platform::ExecutionContext;
using Step = EitherT<std::string, int>;

class EitherTTest : public testing::Test {
 protected:
  template <class L, class R>
  Either<L, R> run(const EitherT<L, R>& value) {
    return value.computation().unsafeRun(context_);
  }
  ExecutionContext context_{platform::FixedThreadPool::create(2, platform::numberedThreadNames("either-t"))};
  Step value_ = Step::point(2);
  Step error_ = Step::fromEither(Left(std::string("no such module")));
};

TEST_F(EitherTTest, PointRunsToTheValueSide) { EXPECT_EQ(run(value_), (Either<std::string, int>(Right(2)))); }

TEST_F(EitherTTest, MapAndFlatMapStopAtAnErrorWithoutCallingTheFunction) {
  bool called = false;
  auto mapped = error_.map([&](int v) {
    called = true;
    return v + 1;
  });
  auto chained = error_.flatMap([&](int v) {
    called = true;
    return Step::point(v);
  });
  EXPECT_EQ(run(mapped).left(), "no such module");
  EXPECT_EQ(run(chained).left(), "no such module");
  EXPECT_FALSE(called);
}

TEST_F(EitherTTest, MapAndFlatMapContinueFromAValue) {
  auto chained = value_.map([](int v) { return v * 3; }).flatMap([](int v) {
    return EitherT<std::string, std::string>::point(std::to_string(v));
  });
  EXPECT_EQ(run(chained).right(), "6");
  auto failing = value_.flatMap([](int) { return Step::fromEither(Left(std::string("bad pom"))); });
  EXPECT_EQ(run(failing).left(), "bad pom");
}

TEST_F(EitherTTest, LeftOperationsOnlyLookAtErrors) {
  bool called = false;
  auto leftMapped = value_.leftMap([&](const std::string& e) {
    called = true;
    return e.size();
  });
  EXPECT_EQ(run(leftMapped).right(), 2);
  EXPECT_FALSE(called);
  EXPECT_EQ(run(error_.leftMap([](const std::string& e) { return e.size(); })).left(), 14u);
  auto recovered = error_.leftFlatMap([](const std::string& e) { return Step::point(static_cast<int>(e.size())); });
  EXPECT_EQ(run(recovered).right(), 14);
}

TEST_F(EitherTTest, OrElseBuildsTheAlternativeOnlyOnAnError) {
  int built = 0;
  auto alternative = [&] {
    ++built;
    return Step::fromEither(Left(std::string("alternative failed")));
  };
  EXPECT_EQ(run(value_.orElse(alternative)).right(), 2);
  EXPECT_EQ(built, 0);
  Step fallback = error_.orElse(alternative);
  EXPECT_EQ(run(fallback).left(), "alternative failed");
  EXPECT_EQ(run(fallback).left(), "alternative failed");
  EXPECT_EQ(built, 2) << "built once per run that reaches the error";
  EXPECT_EQ(run(error_.orElse([] { return Step::point(9); })).right(), 9);
}

TEST_F(EitherTTest, AFailedTaskStaysFailedThroughEveryCombinator) {
  std::exception_ptr failure = std::make_exception_ptr(platform::ioFailure("disk"));
  Step failed(Task<Step::Result>::fail(failure));
  const std::vector<Step> chains{
      failed.map([](int v) { return v; }),
      failed.flatMap([](int v) { return Step::point(v); }),
      failed.leftMap([](const std::string& e) { return e; }),
      failed.leftFlatMap([](const std::string&) { return Step::point(0); }),
      failed.orElse([] { return Step::point(0); }),
  };
  for (const Step& chain : chains) {
    try {
      run(chain);
      ADD_FAILURE() << "succeeded";
    } catch (...) {
      EXPECT_EQ(std::current_exception(), failure);
    }
  }
}

TEST_F(EitherTTest, EqualityFollowsTheComputationAndTextWrapsIt) {
  Step copy = value_;
  EXPECT_EQ(copy, value_);
  EXPECT_FALSE(Step::point(2) == value_);
  EXPECT_EQ(value_.toString(), "EitherT(Task(<function1>))");
}

}  // namespace
}  // namespace dirizada::util
