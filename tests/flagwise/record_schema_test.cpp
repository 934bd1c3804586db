#include "flagwise/record_schema.h"

#include <gtest/gtest.h>

#include "flagwise/parser_for_class.h"

namespace flagwise {
namespace {

struct Options {
  Flag verbose;
  int level = 3;
  std::optional<std::string> name;
  std::vector<std::string> tags;
  std::map<std::string, std::string> props;
  Leftover<std::string> rest;
  bool operator==(const Options&) const = default;
};

ParserForClass optionsParser() {
  RecordSchema<Options> schema;
  schema.field("verbose", &Options::verbose, {.shortName = 'v'})
      .field("level", &Options::level, {})
      .field("name", &Options::name, {})
      .field("tags", &Options::tags, {.name = "tag"})
      .field("props", &Options::props, {.shortName = 'P'})
      .field("rest", &Options::rest, {});
  return ParserForClass(schema.mainData("apply"), [] { return std::any(); });
}

Options parse(const std::vector<std::string>& args) {
  const Outcome<std::any> parsed = optionsParser().constructEither(args, ParseSettings{.allowRepeats = true});
  if (!parsed.isSuccess()) ADD_FAILURE() << parsed.error();
  return parsed.isSuccess() ? std::any_cast<Options>(parsed.value()) : Options{};
}

TEST(RecordSchema, ReadersFollowMemberTypesAndInitialisersAreDefaults) {
  EXPECT_EQ(parse({}), Options{});
  const Options all = parse({"-v", "--level", "9", "--name", "n", "--tag", "a", "--tag", "b", "-Pk=v", "x", "-v"});
  EXPECT_EQ(all, (Options{Flag{true}, 9, "n", {"a", "b"}, {{"k", "v"}}, {{"x", "-v"}}}));
}

TEST(RecordSchema, DeclaredShapeOfTheTarget) {
  const ParserForClass parser = optionsParser();
  ASSERT_EQ(parser.main.argSigs0.size(), 6u);
  EXPECT_EQ(parser.main.name(Util::kebabCaseNameMapper), "apply");
  EXPECT_EQ(parser.main.argSigs0[3].longName(Util::kebabCaseNameMapper), "tag");
  EXPECT_TRUE(parser.main.argSigs0[5].reader->isLeftover());
  EXPECT_NE(dynamic_cast<const TokensReader::Flag*>(parser.main.argSigs0[0].reader.get()), nullptr);
  EXPECT_EQ(std::any_cast<int>((*parser.main.argSigs0[1].defaultFn)(std::any())), 3);
}

TEST(RecordSchema, ExplicitDefaultsAndAReaderOfTheWrongTypeFailTheConstruction) {
  struct Record {
    int count = 0;
    bool operator==(const Record&) const = default;
  };
  RecordSchema<Record> explicitDefault;
  explicitDefault.field("count", &Record::count, {}, [](const std::any&) { return 42; });
  const ParserForClass withDefault(explicitDefault.mainData("apply"), [] { return std::any(); });
  EXPECT_EQ(std::any_cast<Record>(withDefault.constructEither({}, {}).value()).count, 42);

  RecordSchema<Record> mismatched;
  mismatched.field("count", &Record::count, {}, {}, StringRead::instance());
  const ParserForClass parser(mismatched.mainData("apply"), [] { return std::any(); });
  const Result result = parser.constructRaw({"--count", "1"}, false, true, Util::kebabCaseNameMapper);
  EXPECT_NE(result.as<Result::Failure::Exception>(), nullptr);
}

}  // namespace
}  // namespace flagwise
