/*
 * Declares records through RecordSchema, parses argument lists with the resulting parser and
 * compares the finished records. The member pointer passed to field fixes the value type; without
 * an explicit reader or default, the reader is chosen from that type and the member's initialiser
 * serves as the default. A reader of the wrong type is turned down at compile time, which a
 * concept makes testable.
 */
#include "flagwise/record_schema.h"

#include <gtest/gtest.h>

#include <memory>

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

ParserForClass<Options> optionsParser() {
  RecordSchema<Options> schema;
  schema.field("verbose", &Options::verbose, {.shortName = 'v'})
      .field("level", &Options::level, {})
      .field("name", &Options::name, {})
      .field("tags", &Options::tags, {.name = "tag"})
      .field("props", &Options::props, {.shortName = 'P'})
      .field("rest", &Options::rest, {});
  return schema.parser("apply");
}

Options parse(const std::vector<std::string>& args) {
  const Outcome<Options> parsed = optionsParser().constructEither(args, ParseSettings{.allowRepeats = true});
  if (!parsed.isSuccess()) ADD_FAILURE() << parsed.error();
  // ADD_FAILURE doesn't stop the test, so a default record lets the caller carry on; the failure
  // is already recorded by then.
  return parsed.isSuccess() ? parsed.value() : Options{};
}

TEST(RecordSchema, ReadersFollowMemberTypesAndInitialisersAreDefaults) {
  EXPECT_EQ(parse({}), Options{});
  // The word x ends option parsing, so the last -v is leftover text. In -Pk=v the letter P takes
  // the rest of the token as its value, giving an entry from k to v.
  const Options all = parse({"-v", "--level", "9", "--name", "n", "--tag", "a", "--tag", "b", "-Pk=v", "x", "-v"});
  EXPECT_EQ(all, (Options{Flag{true}, 9, "n", {"a", "b"}, {{"k", "v"}}, {{"x", "-v"}}}));
}

TEST(RecordSchema, DeclaredShapeOfTheTarget) {
  const ParserForClass<Options> parser = optionsParser();
  ASSERT_EQ(parser.main.argSigs0.size(), 6u);
  EXPECT_EQ(parser.fields.size(), 6u);
  EXPECT_EQ(parser.main.name(Util::kebabCaseNameMapper), "apply");
  EXPECT_EQ(parser.main.argSigs0[3].longName(Util::kebabCaseNameMapper), "tag");
  EXPECT_EQ(parser.main.argSigs0[0].reader->kind(), ReaderKind::kFlag);
  EXPECT_EQ(parser.main.argSigs0[1].reader->kind(), ReaderKind::kSimple);
  EXPECT_EQ(parser.main.argSigs0[5].reader->kind(), ReaderKind::kLeftover);
  for (const ArgSig& sig : parser.main.argSigs0) EXPECT_NE(sig.defaultFn, nullptr) << *sig.unMappedName();
}

struct Counted {
  int count = 0;
};

// Whether `count` may be declared with a reader of type Reader.
template <typename Reader>
concept CountAccepts = requires(RecordSchema<Counted> schema, Reader reader) {
  // Inside a requires-expression an ill-formed call makes the concept false instead of breaking
  // the build.
  schema.field("count", &Counted::count, arg{}, {}, reader);
};

TEST(RecordSchema, AReaderMustYieldTheMembersType) {
  static_assert(CountAccepts<std::shared_ptr<const IntRead>>);
  static_assert(!CountAccepts<std::shared_ptr<const StringRead>>);
  // OptionRead<int> yields an optional, which isn't accepted for a plain int member.
  static_assert(!CountAccepts<std::shared_ptr<const OptionRead<int>>>);
  static_assert(!CountAccepts<std::shared_ptr<const FlagRead>>);
}

TEST(RecordSchema, AnExplicitDefaultReplacesTheInitialiserAndRunsOnlyWhenAbsent) {
  int calls = 0;
  RecordSchema<Counted> schema;
  // The first run returns 41, since calls is raised before it is added. A default evaluated early
  // would leave calls at 1 already after the first parse.
  schema.field("count", &Counted::count, {}, [&calls] { return 40 + ++calls; });
  const ParserForClass<Counted> parser = schema.parser("apply");
  EXPECT_EQ(parser.constructEither({"--count", "7"}, {}).value().count, 7);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(parser.constructEither({}, {}).value().count, 41);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace flagwise
