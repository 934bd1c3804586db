/*
 * Follows a token list through the invoker: tokens are grouped by signature, each field is then
 * read or defaulted, and the record is built from the values. Each stage has its own failure: a
 * grouping mismatch stops before fields are read, field errors are gathered into one
 * InvalidArguments, and an exception from building the record becomes Failure::Exception. Readers
 * and defaults that throw, together with call counters, show which of them ran. The last test
 * covers how flatMap and map carry results.
 */
#include "flagwise/invoker.h"

#include <gtest/gtest.h>

#include "flagwise/parser_for_class.h"
#include "flagwise/record_schema.h"
#include "platform/failure.h"

namespace flagwise {
namespace {

// A default that counts its calls and raises.
template <typename T>
std::function<T()> raisingDefault(int* calls) {
  // The explicit return type is needed because a body that only throws would otherwise yield void,
  // which doesn't convert to std::function<T()>. The counter is held by pointer and has to outlive
  // the function.
  return [calls]() -> T {
    ++*calls;
    throw platform::Failure("demo.NoDefault", "none here");
  };
}

// A reader that raises for every token list.
class RaisingRead final : public SimpleOf<int> {
 public:
  std::string shortName() const override { return "int"; }
  // Throwing, rather than returning a failed Outcome, leads to ParamError::Exception instead of
  // ParamError::Failed.
  Outcome<int> read(const Tokens&) const override { throw platform::Failure("demo.ReadBoom", "cannot"); }
};

template <typename Record>
Result<Record> run(const ParserForClass<Record>& parser, const std::vector<std::string>& tokens) {
  // Positional filling is off and repeats are allowed, so a repeated --name or --second gets past
  // grouping.
  return Invoker::construct(parser.main, parser.fields, tokens, false, true, Util::kebabCaseNameMapper);
}

TEST(Invoker, EmptyTargetIsBuiltFromNoValues) {
  struct Empty {};
  const Result<Empty> result = run(RecordSchema<Empty>().parser("demo"), {});
  EXPECT_TRUE(result.isSuccess());
}

TEST(Invoker, FieldsTakeReadValuesEmptyReadingsOrDefaults) {
  struct Record {
    Flag given;
    Flag absent;
    std::optional<int> jobs = 5;
    int level = 0;
    std::string name;
    Leftover<std::string> rest;
  };
  int raisingCalls = 0;
  RecordSchema<Record> schema;
  schema.field("given", &Record::given, {.shortName = 'g'})
      .field("absent", &Record::absent, {}, raisingDefault<Flag>(&raisingCalls))
      .field("jobs", &Record::jobs, {}, raisingDefault<std::optional<int>>(&raisingCalls))
      .field("level", &Record::level, {}, [] { return 7; })
      .field("name", &Record::name, {}, raisingDefault<std::string>(&raisingCalls))
      .field("rest", &Record::rest, {});
  // The word task isn't an option, so it ends option parsing and -x lands in rest too. Of the two
  // values for name the later one wins.
  const Result<Record> result = run(schema.parser("demo"), {"-g", "--name", "a", "--name", "b", "task", "-x"});
  ASSERT_TRUE(result.isSuccess());
  const Record& record = result.success()->value;
  EXPECT_TRUE(record.given.value);
  EXPECT_FALSE(record.absent.value);
  EXPECT_EQ(record.jobs, std::nullopt);  // the empty reading beats the default and the initialiser
  // An int has no empty reading, so the default runs, and its 7 replaces the initialiser's 0.
  EXPECT_EQ(record.level, 7);
  EXPECT_EQ(record.name, "b");
  EXPECT_EQ(record.rest, (Leftover<std::string>{{"task", "-x"}}));
  // None of the three raising defaults ran: absent and jobs have an empty reading, and name had
  // tokens.
  EXPECT_EQ(raisingCalls, 0);
}

TEST(Invoker, CollectsOneErrorPerFailedFieldInFieldOrder) {
  struct Record {
    int first = 0, second = 0, third = 0, fourth = 0;
  };
  int raisingCalls = 0;
  RecordSchema<Record> schema;
  schema.field("first", &Record::first, {}, raisingDefault<int>(&raisingCalls))
      .field("second", &Record::second, {}, {}, std::make_shared<const RaisingRead>())
      .field("third", &Record::third, {}, raisingDefault<int>(&raisingCalls))
      .field("fourth", &Record::fourth, {});
  const ParserForClass<Record> parser = schema.parser("demo");
  const Result<Record> result = run(parser, {"--second", "1", "--second", "2", "--first", "x", "--fourth", "4"});
  const auto* invalid = result.as<Failure::InvalidArguments>();
  ASSERT_NE(invalid, nullptr);
  ASSERT_EQ(invalid->values.size(), 3u);
  // Errors follow the order of the fields, not of the tokens: first comes at index 0 although
  // --second was passed before it. The field fourth reads 4 without trouble and adds no entry.
  const auto& failed = std::get<ParamError::Failed>(invalid->values[0].error);
  EXPECT_EQ(failed.arg, parser.main.argSigs0[0]);
  EXPECT_EQ(failed.tokens, std::vector<std::string>{"x"});
  EXPECT_EQ(failed.errMsg, "java.lang.NumberFormatException: For input string: \"x\"");
  const auto& raised = std::get<ParamError::Exception>(invalid->values[1].error);
  EXPECT_EQ(raised.arg, parser.main.argSigs0[1]);
  // The error carries both values given for the field, not just the last.
  EXPECT_EQ(raised.tokens, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(platform::describe(raised.e), "demo.ReadBoom: cannot");
  const auto& noDefault = std::get<ParamError::DefaultFailed>(invalid->values[2].error);
  EXPECT_EQ(noDefault.arg, parser.main.argSigs0[2]);
  EXPECT_EQ(platform::describe(noDefault.e), "demo.NoDefault: none here");
  EXPECT_EQ(raisingCalls, 1);  // only third's default ran; first had tokens
}

TEST(Invoker, GroupingFailureReadsNothing) {
  struct Record {
    std::string name;
    int level = 0;
  };
  int raisingCalls = 0;
  RecordSchema<Record> schema;
  schema.field("name", &Record::name, {}).field("level", &Record::level, {}, raisingDefault<int>(&raisingCalls));
  // --name lacks its value, so grouping fails and the default of level, which would otherwise be
  // needed, stays untouched.
  const Result<Record> result = run(schema.parser("demo"), {"--name"});
  ASSERT_NE(result.as<Failure::MismatchedArguments>(), nullptr);
  EXPECT_EQ(raisingCalls, 0);
}

TEST(Invoker, ARecordThatCannotBeBuiltIsAnExceptionFailure) {
  struct Unbuildable {
    Unbuildable() { throw platform::Failure("demo.Build", "no"); }
  };
  const std::vector<RecordField<Unbuildable>> noFields;
  // Calling invoke directly skips grouping, and with no fields to read it is the record's
  // constructor that throws.
  const Result<Unbuildable> result = Invoker::invoke(noFields, TokenGrouping{});
  ASSERT_NE(result.as<Failure::Exception>(), nullptr);
  EXPECT_EQ(platform::describe(result.as<Failure::Exception>()->t), "demo.Build: no");
}

TEST(Results, FailuresPassThroughFlatMapAndMapUntouched) {
  const Result<int> failure(Failure(Failure::MismatchedArguments{{}, {"x"}, {}, std::nullopt}));
  bool called = false;
  const Result<std::string> same = failure.flatMap([&](const int&) {
    called = true;
    return Result<std::string>(Result<std::string>::Success{"no"});
  });
  EXPECT_FALSE(called);
  // Equal addresses show that the failure object is passed on and not copied, even though the
  // value type changes.
  EXPECT_EQ(&same.failure()->value(), &failure.failure()->value());
  const Result<std::string> mapped = Result<int>(Result<int>::Success{1}).flatMap([](const int& v) {
    return Result<std::string>(Result<std::string>::Success{std::to_string(v + 1)});
  });
  EXPECT_EQ(mapped.success()->value, "2");

  const ParamResult<int> paramFailure(ParamResult<int>::Failure{});
  EXPECT_NE(paramFailure
                .map([&](const int& v) {
                  called = true;
                  return v;
                })
                .failure(),
            nullptr);
  EXPECT_FALSE(called);
  // map may change the type: the int 2 becomes the double 7.0.
  EXPECT_EQ(ParamResult<int>(ParamResult<int>::Success{2}).map([](const int& v) { return v * 3.5; }).success()->value,
            7.0);
}

}  // namespace
}  // namespace flagwise
