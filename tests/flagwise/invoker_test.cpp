#include "flagwise/invoker.h"

#include <gtest/gtest.h>

#include "flagwise/parser_for_class.h"
#include "platform/failure.h"
#include "signatures.h"

namespace flagwise {
namespace {

using testing::flagSig;
using testing::valueSig;

DefaultFn raisingDefault(int* calls) {
  return std::make_shared<const std::function<std::any(const std::any&)>>([calls](const std::any&) -> std::any {
    ++*calls;
    throw platform::Failure("demo.NoDefault", "none here");
  });
}

// A reader that raises for every token list.
class RaisingRead final : public SimpleOf<int> {
 public:
  std::string shortName() const override { return "int"; }
  Outcome<int> readValue(const Tokens&) const override { throw platform::Failure("demo.ReadBoom", "cannot"); }
};

// Records the values handed to the construction function, as a vector.
InvokeRaw collectValues(int* calls) {
  return std::make_shared<const std::function<std::any(const std::any&, std::vector<std::any>)>>(
      [calls](const std::any&, std::vector<std::any> values) -> std::any {
        ++*calls;
        return values;
      });
}

struct Fixture {
  int defaultCalls = 0;
  int companionCalls = 0;
  int constructCalls = 0;

  ParserForClass parser(std::vector<ArgSig> sigs, InvokeRaw invokeRaw = nullptr) {
    if (!invokeRaw) invokeRaw = collectValues(&constructCalls);
    return ParserForClass(MainData(std::nullopt, "demo", std::move(sigs), std::nullopt, std::move(invokeRaw)), [this] {
      ++companionCalls;
      return std::any(std::string("companion"));
    });
  }

  static Result run(const ParserForClass& p, std::vector<std::string> tokens) {
    return Invoker::construct(p, tokens, false, true, Util::kebabCaseNameMapper);
  }
};

std::vector<std::any> valuesOf(const Result& result) {
  return std::any_cast<std::vector<std::any>>(result.as<Result::Success>()->value);
}

TEST(Invoker, EmptyTargetIsBuiltFromNoValues) {
  Fixture f;
  const Result result = Fixture::run(f.parser({}), {});
  ASSERT_TRUE(result.isSuccess());
  EXPECT_TRUE(valuesOf(result).empty());
  EXPECT_EQ(f.constructCalls, 1);
}

TEST(Invoker, FieldsTakeReadValuesEmptyReadingsOrDefaults) {
  Fixture f;
  int raisingCalls = 0;
  const ParserForClass p = f.parser({
      flagSig("given", {.shortName = 'g'}),
      ArgSig::create("absent", {}, raisingDefault(&raisingCalls), FlagRead::instance()),
      valueSig("jobs", testing::optionalInt(), {}, raisingDefault(&raisingCalls)),
      valueSig("level", IntRead::instance(), {}, testing::defaultOf(7)),
      valueSig("name", StringRead::instance(), {}, raisingDefault(&raisingCalls)),
      valueSig("rest", testing::stringLeftover()),
  });
  const Result result = Fixture::run(p, {"-g", "--name", "a", "--name", "b", "task", "-x"});
  ASSERT_TRUE(result.isSuccess());
  const std::vector<std::any> values = valuesOf(result);
  EXPECT_TRUE(std::any_cast<Flag>(values[0]).value);
  EXPECT_FALSE(std::any_cast<Flag>(values[1]).value);
  EXPECT_EQ(std::any_cast<std::optional<int>>(values[2]), std::nullopt);  // empty reading beats the default
  EXPECT_EQ(std::any_cast<int>(values[3]), 7);
  EXPECT_EQ(std::any_cast<std::string>(values[4]), "b");
  EXPECT_EQ(std::any_cast<Leftover<std::string>>(values[5]), (Leftover<std::string>{{"task", "-x"}}));
  EXPECT_EQ(raisingCalls, 0);
  EXPECT_EQ(f.companionCalls, 1);
}

TEST(Invoker, CollectsOneErrorPerFailedFieldInFieldOrder) {
  Fixture f;
  int raisingCalls = 0;
  const auto raising = std::make_shared<const RaisingRead>();
  const ParserForClass p = f.parser({
      valueSig("first", IntRead::instance(), {}, raisingDefault(&raisingCalls)),
      valueSig("second", raising),
      valueSig("third", IntRead::instance(), {}, raisingDefault(&raisingCalls)),
      valueSig("fourth", IntRead::instance()),
  });
  const Result result = Fixture::run(p, {"--second", "1", "--second", "2", "--first", "x", "--fourth", "4"});
  const auto* invalid = result.as<Result::Failure::InvalidArguments>();
  ASSERT_NE(invalid, nullptr);
  ASSERT_EQ(invalid->values.size(), 3u);
  const auto& failed = std::get<Result::ParamError::Failed>(invalid->values[0].error);
  EXPECT_EQ(failed.arg, p.main.argSigs0[0]);
  EXPECT_EQ(failed.tokens, std::vector<std::string>{"x"});
  EXPECT_EQ(failed.errMsg, "java.lang.NumberFormatException: For input string: \"x\"");
  const auto& raised = std::get<Result::ParamError::Exception>(invalid->values[1].error);
  EXPECT_EQ(raised.tokens, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(platform::describe(raised.e), "demo.ReadBoom: cannot");
  const auto& noDefault = std::get<Result::ParamError::DefaultFailed>(invalid->values[2].error);
  EXPECT_EQ(noDefault.arg, p.main.argSigs0[2]);
  EXPECT_EQ(platform::describe(noDefault.e), "demo.NoDefault: none here");
  EXPECT_EQ(raisingCalls, 1);  // only third's default ran; first had tokens
  EXPECT_EQ(f.constructCalls, 0);
}

TEST(Invoker, GroupingFailureCallsNothing) {
  Fixture f;
  int raisingCalls = 0;
  const ParserForClass p = f.parser({valueSig("name", StringRead::instance(), {}, raisingDefault(&raisingCalls))});
  const Result result = Invoker::construct(p, {"--name"}, false, true, Util::kebabCaseNameMapper);
  ASSERT_NE(result.as<Result::Failure::MismatchedArguments>(), nullptr);
  EXPECT_EQ(f.companionCalls, 0);
  EXPECT_EQ(f.constructCalls, 0);
  EXPECT_EQ(raisingCalls, 0);
}

TEST(Invoker, RaisingConstructionOrBrokenTargetIsAnExceptionFailure) {
  Fixture f;
  const InvokeRaw raising = std::make_shared<const std::function<std::any(const std::any&, std::vector<std::any>)>>(
      [](const std::any&, std::vector<std::any>) -> std::any { throw platform::Failure("demo.Build", "no"); });
  const Result built = Fixture::run(f.parser({flagSig("v1")}, raising), {});
  ASSERT_NE(built.as<Result::Failure::Exception>(), nullptr);
  EXPECT_EQ(platform::describe(built.as<Result::Failure::Exception>()->t), "demo.Build: no");

  // A required field that reached invocation without a default: an internal failure.
  const ParserForClass p = f.parser({valueSig("name", StringRead::instance())});
  const Result broken = Invoker::invoke(std::any(), p.main, TokenGrouping{});
  EXPECT_NE(broken.as<Result::Failure::Exception>(), nullptr);
}

TEST(Results, FailuresPassThroughFlatMapAndMapUntouched) {
  const Result failure(Result::Failure::MismatchedArguments{{}, {"x"}, {}, std::nullopt});
  bool called = false;
  const Result same = failure.flatMap([&](const std::any&) {
    called = true;
    return Result(Result::Success{1});
  });
  EXPECT_FALSE(called);
  EXPECT_EQ(&same.value(), &failure.value());
  const Result mapped = Result(Result::Success{1}).flatMap([](const std::any& v) {
    return Result(Result::Success{std::any_cast<int>(v) + 1});
  });
  EXPECT_EQ(std::any_cast<int>(mapped.as<Result::Success>()->value), 2);

  const ParamResult paramFailure(ParamResult::Failure{});
  EXPECT_NE(paramFailure
                .map([&](const std::any& v) {
                  called = true;
                  return v;
                })
                .failure(),
            nullptr);
  EXPECT_FALSE(called);
  EXPECT_EQ(std::any_cast<int>(ParamResult(ParamResult::Success{2})
                                   .map([](const std::any& v) { return std::any(std::any_cast<int>(v) * 3); })
                                   .success()
                                   ->value),
            6);
}

}  // namespace
}  // namespace flagwise
