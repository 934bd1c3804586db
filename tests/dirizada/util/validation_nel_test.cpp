/*
 * Checks that validations gather errors from all their parts, in contrast to an Either traversal
 * that stops at the first one. Results are read through result(): right() for the value and
 * errorsOf for the list of errors, so expectations are plain values and vectors. The two traversal
 * tests also count how often their callback runs, which is what separates stopping early from
 * visiting the whole input.
 */
#include "dirizada/util/validation_nel.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/util/traverse.h"

namespace dirizada::util {
namespace {

using Check = ValidationNel<std::string, int>;
using Errors = std::vector<std::string>;

// Expects a failed validation, as left() is read without asking first which side is set.
Errors errorsOf(const auto& validation) { return validation.result().left(); }

TEST(ValidationNel, BuildersAndFromEither) {
  EXPECT_EQ(Check::success(1).result().right(), 1);
  EXPECT_EQ(errorsOf(Check::failure("a")), Errors{"a"});
  EXPECT_EQ(errorsOf(Check::failures("a", {"b", "c"})), (Errors{"a", "b", "c"}));
  EXPECT_EQ(Check::fromEither(Left(std::string("e"))), Check::failure("e"));
  EXPECT_EQ(Check::fromEither(Right(3)), Check::success(3));
  EXPECT_EQ(Check::failures("a", {"b"}), Check::failures("a", {"b"}));
}

TEST(ValidationNel, MapTouchesOnlyTheValue) {
  EXPECT_EQ(Check::success(2).map([](int v) { return v * 2; }).result().right(), 4);
  EXPECT_EQ(errorsOf(Check::failures("x", {"y"}).map([](int v) { return v * 2; })), (Errors{"x", "y"}));
}

TEST(ValidationNel, ZipKeepsEveryErrorInOrder) {
  using Text = ValidationNel<std::string, std::string>;
  auto all = Check::success(1).zip(Text::success("two"), Check::success(3));
  EXPECT_EQ(all.result().right(), std::make_tuple(1, std::string("two"), 3));
  // The success in the middle adds nothing, so a1 and a2 are followed directly by c1.
  EXPECT_EQ(errorsOf(Check::failures("a1", {"a2"}).zip(Text::success("b"), Check::failure("c1"))),
            (Errors{"a1", "a2", "c1"}));
  EXPECT_EQ(errorsOf(Check::success(1).zip(Text::failure("b1"), Check::success(3))), Errors{"b1"});
}

TEST(ValidationNel, TextForm) {
  EXPECT_EQ(Check::success(1).toString(), "ValidationNel(Right(1))");
  EXPECT_EQ(Check::failures("a", {"b"}).toString(), "ValidationNel(Left(List(a, b)))");
}

TEST(EitherTraverse, StopsAtTheFirstError) {
  int calls = 0;
  auto parse = [&](int v) -> Either<std::string, int> {
    ++calls;
    if (v == 2) return Left("bad " + std::to_string(v));
    return Right(v * 10);
  };
  auto failed = eitherTraverse(std::vector<int>{1, 2, 3, 2, 5}, parse);
  EXPECT_EQ(failed.left(), "bad 2");
  // Element 1 parses, the first 2 fails, and the remaining three are not visited. This has to be
  // checked before the next traversal, which raises the same counter.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(eitherTraverse(std::vector<int>{1, 3}, parse).right(), (std::vector<int>{10, 30}));
  EXPECT_TRUE(eitherTraverse(std::vector<int>{}, parse).right().empty());
}

TEST(ValidationNelTraverse, CallsEveryElementAndGroupsErrorsByElement) {
  int calls = 0;
  auto check = [&](int v) {
    ++calls;
    // Two errors per odd element make the grouping visible: both for 1 come before both for 3.
    if (v % 2 == 1) return Check::failures("odd " + std::to_string(v), {"still " + std::to_string(v)});
    return Check::success(v);
  };
  auto failed = validationNelTraverse(std::vector<int>{1, 2, 3}, check);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(errorsOf(failed), (Errors{"odd 1", "still 1", "odd 3", "still 3"}));
  EXPECT_EQ(validationNelTraverse(std::vector<int>{4, 2, 6}, check).result().right(), (std::vector<int>{4, 2, 6}));
  EXPECT_TRUE(validationNelTraverse(std::vector<int>{}, check).result().right().empty());
}

}  // namespace
}  // namespace dirizada::util
