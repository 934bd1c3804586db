/*
 * Runs tables of token lists through TokenGrouping::groupArgs and compares the outcome as one line
 * of text. Grouping assigns raw strings to signatures without reading them, so a flag shows up as
 * an empty string and an integer option may hold any text. A success is written in field order and
 * a mismatch as its parts, which keeps the expected values readable in the tables. Three switches
 * decide whether free words fill options, whether repeats are errors, and whether the remaining
 * tokens are kept or reported as unknown.
 */
#include "flagwise/token_grouping.h"

#include <gtest/gtest.h>

#include "flagwise/util.h"
#include "signatures.h"

namespace flagwise {
namespace {

using flag_testing::flagSig;
using flag_testing::optionalInt;
using flag_testing::stringLeftover;
using flag_testing::stringMap;
using flag_testing::stringSeq;
using flag_testing::valueSig;

std::string nameOf(const ArgSig& sig) {
  // A one-letter field has no long name, so its short letter stands in; a signature passed here
  // needs one of the two.
  if (auto name = sig.unMappedName()) return *name;
  return std::string(1, static_cast<char>(*sig.shortName));
}

std::string quoted(const std::vector<std::string>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ",\"" : "\"") + values[i] + "\"";
  return out + "]";
}

// A grouping as `name[values] ... rest[tokens]` in field order, or a
// mismatch as its non-empty fields.
std::string describe(const Result<TokenGrouping>& result, const FlatArgSigs& sigs) {
  std::string out;
  const auto add = [&out](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
  if (const auto* success = result.success()) {
    const TokenGrouping& grouping = success->value;
    // Walking the signatures, not the map, is what gives the output its field order.
    for (const auto& [sig, reader] : sigs) {
      if (auto found = grouping.grouped.find(sig); found != grouping.grouped.end()) {
        add(nameOf(sig) + quoted(found->second));
      }
    }
    if (!grouping.remaining.empty()) add("rest" + quoted(grouping.remaining));
    return out;
  }
  // Anything but a success has to be a mismatch here, since the pointer is dereferenced without a
  // check.
  const auto& failure = *result.as<Failure::MismatchedArguments>();
  for (const ArgSig& sig : failure.missing) add("missing:" + nameOf(sig));
  if (!failure.unknown.empty()) add("unknown" + quoted(failure.unknown));
  for (const auto& [sig, values] : failure.duplicate) add("duplicate:" + nameOf(sig) + quoted(values));
  if (failure.incomplete) add("incomplete:" + nameOf(*failure.incomplete));
  return out;
}

struct Case {
  std::vector<std::string> tokens;
  std::string expected;
};

struct Settings {
  bool allowPositional = false;
  bool allowRepeats = false;
  bool allowLeftover = false;
};

template <std::size_t N>
void expectGroupings(const Case (&cases)[N], const FlatArgSigs& sigs, Settings settings) {
  for (const Case& c : cases) {
    const Result<TokenGrouping> result =
        TokenGrouping::groupArgs(c.tokens, sigs, settings.allowPositional, settings.allowRepeats,
                                 settings.allowLeftover, Util::kebabCaseNameMapper);
    EXPECT_EQ(describe(result, sigs), c.expected) << ::testing::PrintToString(c.tokens);
  }
}

// Options shaped like the launcher's: flags with short letters, optional and
// defaulted value options, an explicitly named map, and the leftover.
FlatArgSigs launcherLike() {
  // No option here is required: jobs is optional, outputDir has a default and the map may be
  // empty, so an empty token list groups without a missing argument.
  std::vector<ArgSig> sigs = {
      flagSig("verbose", {.shortName = 'v'}),
      flagSig("debugLog", {.name = "debug", .shortName = 'd'}),
      valueSig("jobs", optionalInt(), {.shortName = 'j'}),
      valueSig("outputDir", StringRead::instance(), {}, flag_testing::defaultOf(std::string("out"))),
      valueSig("extraProps", stringMap(), {.name = "define", .shortName = 'D'}),
      valueSig("rest", stringLeftover()),
  };
  return flag_testing::flattened(sigs);
}

TEST(TokenGrouping, LauncherSettingsPlaceOptionsUntilTheFirstForeignToken) {
  // Parsing stops at the first token that isn't a known option, and that token goes to rest whole
  // with all that follow. A value option takes the next token whatever it looks like, so -j -v
  // gives jobs the text -v. In a cluster, flags are passed over until a value option takes the
  // remainder: -vj10 gives verbose, and 10 to jobs. One = after the letter is dropped, so -j==10
  // leaves =10. A cluster with an unknown letter counts for nothing: -vx alone sets no verbose.
  const Case cases[] = {
      {{}, ""},
      {{"--verbose"}, "verbose[\"\"]"},
      {{"-v", "-v"}, "verbose[\"\",\"\"]"},
      {{"-vv"}, "verbose[\"\",\"\"]"},
      {{"-vd"}, "verbose[\"\"] debug[\"\"]"},
      {{"--jobs", "10"}, "jobs[\"10\"]"},
      {{"--jobs=10"}, "jobs[\"10\"]"},
      {{"-j10"}, "jobs[\"10\"]"},
      {{"-j=10"}, "jobs[\"10\"]"},
      {{"-j==10"}, "jobs[\"=10\"]"},
      {{"-j", "10"}, "jobs[\"10\"]"},
      {{"-j", "-v"}, "jobs[\"-v\"]"},
      {{"-vj10"}, "verbose[\"\"] jobs[\"10\"]"},
      {{"-jv"}, "jobs[\"v\"]"},
      {{"-Dk=v"}, "define[\"k=v\"]"},
      {{"-D", "k=v", "--define", "a=b"}, "define[\"k=v\",\"a=b\"]"},
      {{"--jobs", "--debug"}, "jobs[\"--debug\"]"},
      {{"--output-dir", "x"}, "outputDir[\"x\"]"},
      {{"--outputDir", "x"}, "outputDir[\"x\"]"},
      {{"--output-dir="}, "outputDir[\"\"]"},
      {{"--output-dir=a=b"}, "outputDir[\"a=b\"]"},
      {{"--debugLog"}, "rest[\"--debugLog\"]"},  // an explicit name replaces the field's own
      {{"--debug=true"}, "rest[\"--debug=true\"]"},
      {{"--=x"}, "rest[\"--=x\"]"},
      {{"--"}, "rest[\"--\"]"},
      {{"--", "-v"}, "rest[\"--\",\"-v\"]"},
      {{"-"}, "rest[\"-\"]"},
      {{""}, "rest[\"\"]"},
      {{"-5"}, "rest[\"-5\"]"},
      {{"-vx"}, "rest[\"-vx\"]"},
      {{"-v", "-vx", "-v"}, "verbose[\"\"] rest[\"-vx\",\"-v\"]"},
      {{"-debug"}, "rest[\"-debug\"]"},
      {{"---x"}, "rest[\"---x\"]"},
      {{"-v\xF0\x9F\x98\x80"}, "rest[\"-v\xF0\x9F\x98\x80\"]"},
      {{"-j\xC3\xA9"}, "jobs[\"\xC3\xA9\"]"},
      {{"--debug", "task", "--debug"}, "debug[\"\"] rest[\"task\",\"--debug\"]"},
      {{"--frobnicate", "x"}, "rest[\"--frobnicate\",\"x\"]"},
      {{"--jobs"}, "incomplete:jobs"},
      {{"-j"}, "incomplete:jobs"},
      {{"-v", "-vj"}, "incomplete:jobs"},
      {{"--define"}, "incomplete:define"},
  };
  expectGroupings(cases, launcherLike(), {.allowPositional = false, .allowRepeats = true, .allowLeftover = true});
}

TEST(TokenGrouping, WithoutLeftoverTheRemainingTokensAreUnknown) {
  // The tokens that would have gone to rest are all reported, while options placed before them,
  // such as -v, don't appear in the mismatch.
  const Case cases[] = {
      {{"x"}, "unknown[\"x\"]"},
      {{"-v", "-q", "y"}, "unknown[\"-q\",\"y\"]"},
      {{"--", "-v"}, "unknown[\"--\",\"-v\"]"},
      {{"-v"}, "verbose[\"\"]"},
  };
  expectGroupings(cases, launcherLike(), {.allowPositional = false, .allowRepeats = true, .allowLeftover = false});
}

// Letters claimed twice: q by a flag and then by a value option, n by a value
// option and then by another one.
TEST(TokenGrouping, ASharedShortLetterGoesToTheFlagElseToTheLaterOption) {
  const FlatArgSigs sigs = flag_testing::flattened({
      flagSig("quiet", {.shortName = 'q'}),
      valueSig("query", StringRead::instance(), {.shortName = 'q'}, flag_testing::defaultOf(std::string())),
      valueSig("name", optionalInt(), {.shortName = 'n'}),
      valueSig("number", optionalInt(), {.shortName = 'n'}),
      valueSig("rest", stringLeftover()),
  });
  // With q taken by the flag, -qx is a cluster whose x is unknown, so the whole token is left over
  // and x isn't read as a value for query. The long name still reaches query.
  const Case cases[] = {
      {{"-q", "x"}, "quiet[\"\"] rest[\"x\"]"},
      {{"-qx"}, "rest[\"-qx\"]"},
      {{"-n", "1"}, "number[\"1\"]"},
      {{"--query", "x"}, "query[\"x\"]"},
  };
  expectGroupings(cases, sigs, {.allowPositional = false, .allowRepeats = true, .allowLeftover = true});
}

// A required option, repeats forbidden, positional filling on or off.
FlatArgSigs strictTarget() {
  // name is the one required argument: flags may be absent, tag may be empty and level has a
  // default.
  std::vector<ArgSig> sigs = {
      flagSig("verbose", {.shortName = 'v'}), valueSig("name", StringRead::instance()),
      valueSig("tag", stringSeq()),           valueSig("level", IntRead::instance(), {}, flag_testing::defaultOf(0)),
      flagSig("quiet", {.positional = true}), flagSig("x"),
  };
  return flag_testing::flattened(sigs);
}

TEST(TokenGrouping, MissingDuplicateAndIncompleteArguments) {
  // A foreign token hides what follows it, so -q --name a reports name as missing too. tag may
  // repeat even with repeats off because it collects a sequence, while a flag or a single value
  // may not. Missing and duplicate arguments are reported together.
  const Case cases[] = {
      {{}, "missing:name"},
      {{"--name"}, "incomplete:name"},  // incomplete wins over missing
      {{"--name", "a"}, "name[\"a\"]"},
      {{"-q", "--name", "a"}, "missing:name unknown[\"-q\",\"--name\",\"a\"]"},
      {{"-v", "-v", "--name", "a"}, "duplicate:verbose[\"\",\"\"]"},
      {{"--name", "a", "--name", "b"}, "duplicate:name[\"a\",\"b\"]"},
      {{"--name", "a", "--tag", "1", "--tag", "2"}, "name[\"a\"] tag[\"1\",\"2\"]"},
      {{"-vv", "--level", "1", "--level", "2"},
       "missing:name duplicate:verbose[\"\",\"\"] duplicate:level[\"1\",\"2\"]"},
      {{"--name", "a", "--quiet"}, "name[\"a\"] quiet[\"\"]"},
      {{"--name", "a", "-x", "-x"}, "duplicate:x[\"\",\"\"]"},
      {{"a"}, "missing:name unknown[\"a\"]"},
  };
  expectGroupings(cases, strictTarget(), {.allowPositional = false, .allowRepeats = false, .allowLeftover = false});
}

TEST(TokenGrouping, PositionalFillingTakesFreeValueOptionsInFieldOrder) {
  // Each free word goes to the first value option that has no value yet. tag gets one word this
  // way although it is a sequence, so a, b and c fill name, tag and level, and d is left. That c
  // is no number doesn't matter at this stage. With filling on, -- is an ordinary word.
  const Case cases[] = {
      {{"a"}, "name[\"a\"]"},
      {{"a", "t", "3"}, "name[\"a\"] tag[\"t\"] level[\"3\"]"},
      {{"--name", "a", "t"}, "name[\"a\"] tag[\"t\"]"},
      {{"a", "b", "c", "d"}, "unknown[\"d\"]"},
      {{"--", "b"}, "name[\"--\"] tag[\"b\"]"},
      {{"quiet"}, "name[\"quiet\"]"},  // a positional flag is never filled positionally
  };
  expectGroupings(cases, strictTarget(), {.allowPositional = true, .allowRepeats = false, .allowLeftover = false});
}

}  // namespace
}  // namespace flagwise
