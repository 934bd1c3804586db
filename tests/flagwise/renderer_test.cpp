/*
 * Fixes the exact text of help and error output. A MainData holds the signatures, the renderer
 * lays them out as a left column of names and a right column of wrapped docs, and renderResult
 * puts the failure lines above that block. The doc column starts after a margin of 2, the left
 * column width and a gap of 2, and what remains of the wrap width goes to the docs. Smaller tests
 * cover wrapping, row order, left column texts and overrides. The last one goes through the parser
 * and expects the same text as a direct call.
 */
#include "flagwise/renderer.h"

#include <gtest/gtest.h>

#include "flagwise/parser_for_class.h"
#include "flagwise/record_schema.h"
#include "platform/failure.h"
#include "signatures.h"

namespace flagwise {
namespace {

using flag_testing::flagSig;
using flag_testing::valueSig;

// The demo target: a documented flag with a short letter, a long-documented
// integer option, an undocumented text option, a hidden flag and the leftover.
MainData demo() {
  return MainData(std::nullopt, "demo",
                  {
                      flagSig("verbose", {.shortName = 'v', .doc = "Print more detail."}),
                      valueSig("jobs", IntRead::instance(),
                               {.doc = "Number of parallel jobs to run at the same time when building."}),
                      valueSig("outputDir", StringRead::instance()),
                      flagSig("secret", {.hidden = true}),
                      valueSig("rest", flag_testing::stringLeftover(), {.doc = "Targets to run."}),
                  },
                  "Runs the demo.");
}

// Returns a reference into main, which has to outlive it. The index counts in declaration order
// and includes the hidden flag, so 3 is secret and 4 is rest.
const ArgSig& sigOf(const MainData& main, std::size_t index) { return main.argSigs0.at(index); }

RenderSettings width60() { return RenderSettings{.wrapWidth = 60}; }

TEST(Renderer, WorkedExampleInTwoColumns) {
  const MainData main = demo();
  const Failure failure(
      Failure::MismatchedArguments{{sigOf(main, 1)}, {"-q"}, {{sigOf(main, 2), {"x", "y"}}}, std::nullopt});
  // The widest left text, --output-dir <str>, has 18 characters. Docs then start at column 2 + 18
  // + 2 = 22, which leaves 60 - 22 = 38 per line: "Number of parallel jobs to run at the" takes
  // 37, so the next word moves down.
  EXPECT_EQ(Renderer::getLeftColWidth(main.renderedArgSigs(), Util::kebabCaseNameMapper), 18);
  EXPECT_EQ(Renderer::renderResult(main, failure, width60()),
            "Missing argument: --jobs <int>\n"
            "Unknown argument: \"-q\"\n"
            "Duplicate arguments for --output-dir <str>: \"x\" \"y\"\n"
            "Expected Signature: demo\n"
            "Runs the demo.\n"
            "  --jobs <int>        Number of parallel jobs to run at the\n"
            "                      same time when building.\n"
            "  --output-dir <str>\n"
            "  -v --verbose        Print more detail.\n"
            "  rest <str>...       Targets to run.\n"
            "\n");
}

TEST(Renderer, WorkedExampleWithDocsBelow) {
  RenderSettings settings = width60();
  // Docs now go on their own lines with an indent of 8, so 52 characters fit. The first line of
  // the jobs doc takes exactly 52, and its last word wraps.
  settings.docsBelow = true;
  const MainData main = demo();
  EXPECT_EQ(Renderer::formatMainMethodSignature(main, 0, 18, settings),
            "demo\n"
            "Runs the demo.\n"
            "  --jobs <int>\n"
            "        Number of parallel jobs to run at the same time when\n"
            "        building.\n"
            "  --output-dir <str>\n"
            "  -v --verbose\n"
            "        Print more detail.\n"
            "  rest <str>...\n"
            "        Targets to run.\n");
}

TEST(Renderer, MismatchParts) {
  const MainData main = demo();
  RenderSettings bare = width60();
  // Without the signature block, the message is followed by one blank line.
  bare.showSignature = false;
  struct Case {
    Failure::MismatchedArguments failure;
    std::string text;
  };
  // One entry gives the singular heading, two give the plural. A hidden argument is still named in
  // an error, and a carriage return inside a token is shown as an escape.
  const Case cases[] = {
      {{{sigOf(main, 1), sigOf(main, 2)}, {}, {}, std::nullopt},
       "Missing arguments: --jobs <int> --output-dir <str>\n\n"},
      {{{}, {"a", "b"}, {}, std::nullopt}, "Unknown arguments: \"a\" \"b\"\n\n"},
      {{{}, {}, {{sigOf(main, 3), {"", ""}}}, std::nullopt}, "Duplicate arguments for --secret: \"\" \"\"\n\n"},
      {{{}, {}, {}, sigOf(main, 1)}, "Incomplete argument --jobs <int> is missing a corresponding value\n\n"},
      {{{}, {"a\rb"}, {}, std::nullopt}, "Unknown argument: \"a\\rb\"\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Renderer::renderResult(main, Failure(c.failure), bare), c.text);
}

TEST(Renderer, InvalidArgumentLines) {
  const MainData main = demo();
  // The line break in this message isn't escaped as it would be in a token; it comes out as a
  // plain newline without the carriage return.
  const auto boom = std::make_exception_ptr(platform::Failure("demo.Boom", "bad\r\nthing"));
  const Failure failure(Failure::InvalidArguments{{
      ParamError{ParamError::Failed{sigOf(main, 1), {"x"}, "java.lang.NumberFormatException: For input string: \"x\""}},
      ParamError{ParamError::Failed{sigOf(main, 1), {}, "empty"}},
      ParamError{ParamError::Exception{sigOf(main, 2), {"a", "b"}, boom}},
      ParamError{ParamError::DefaultFailed{sigOf(main, 2),
                                           std::make_exception_ptr(platform::Failure("demo.X", std::nullopt))}},
  }});
  RenderSettings bare = width60();
  bare.showSignature = false;
  // An empty token list leaves two blanks before "due", and a failure without a message shows just
  // its type. The text ends in ten spaces after the blank line, so a comparison of the whole
  // string has to include them.
  EXPECT_EQ(Renderer::renderResult(main, failure, bare),
            "Invalid argument --jobs <int> failed to parse \"x\" due to java.lang.NumberFormatException: "
            "For input string: \"x\"\n"
            "Invalid argument --jobs <int> failed to parse  due to empty\n"
            "Invalid argument --output-dir <str> failed to parse \"a\" \"b\" due to demo.Boom: bad\n"
            "thing\n"
            "Invalid argument --output-dir <str>'s default value failed to evaluate with demo.X\n"
            "\n"
            "          ");
  const Failure one(Failure::InvalidArguments{{ParamError{ParamError::Failed{sigOf(main, 1), {"x"}, "e"}}}});
  const std::string shown = Renderer::renderResult(main, one, width60());
  EXPECT_TRUE(
      shown.starts_with("Invalid argument --jobs <int> failed to parse \"x\" due to e\n"
                        "Expected Signature: demo\n"))
      << shown;
  EXPECT_TRUE(shown.ends_with("  rest <str>...       Targets to run.\n\n          ")) << shown;
}

TEST(Renderer, ExceptionFailureIsTheUntouchedTrace) {
  const auto cause = std::make_exception_ptr(platform::Failure("demo.Cause", "inner"));
  // The message has a carriage return and a bar at the start of a line, which line normalising and
  // margin stripping would change; the trace bypasses both.
  const Failure failure(Failure::Exception{std::make_exception_ptr(platform::Failure("demo.Top", "a\r\n|b", cause))});
  EXPECT_EQ(Renderer::renderResult(demo(), failure, width60()), "demo.Top: a\r\n|b\nCaused by: demo.Cause: inner");
}

TEST(Renderer, SoftWrap) {
  struct Case {
    std::string_view text;
    int indent;
    int width;
    std::string_view wrapped;
  };
  // Words are packed while the line stays within the width: "aaa bbb" is 3 + 1 + 3 = 7 and fits in
  // 7. The first line gets no indent, a word longer than the width stays whole, and a width of
  // zero or less puts each word on its own line. Runs of blanks and line breaks act as one
  // separator, but a tab is part of the word. Length counts UTF-16 units, not bytes, so the last
  // two rows need 2 + 1 + 2 = 5 for one line.
  const Case cases[] = {
      {"", 4, 10, ""},
      {"aaa bbb", 2, 7, "aaa bbb"},       // reaches the width exactly
      {"aaa bbbb", 2, 7, "aaa\n  bbbb"},  // one more moves the word
      {"abcdefghijkl x", 1, 5, "abcdefghijkl\n x"},
      {"x abcdefghijkl", 1, 5, "x\n abcdefghijkl"},
      {"a b c", 3, 0, "a\n   b\n   c"},
      {"a b", 3, -4, "a\n   b"},
      {"  a \n\n b\r\nc  ", 0, 80, "a b c"},
      {"a\tb c", 0, 80, "a\tb c"},
      {" \n ", 2, 10, ""},
      {"\xC3\xA9\xC3\xA9 \xF0\x9F\x98\x80", 0, 4,
       "\xC3\xA9\xC3\xA9\n\xF0\x9F\x98\x80"},  // é counts 1, U+1F600 counts 2
      {"\xC3\xA9\xC3\xA9 \xF0\x9F\x98\x80", 0, 5, "\xC3\xA9\xC3\xA9 \xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Renderer::softWrap(c.text, c.indent, c.width), c.wrapped) << c.text << " / " << c.width;
  }
  // The lowest wrap width leaves less than nothing after the doc column: every word on its own line.
  const ArgSig sig = flagSig("ab", {.doc = "a b"});
  // Taking the column 3 from INT32_MIN must not overflow into a large positive width, which would
  // leave a and b on one line.
  EXPECT_EQ(Renderer::renderArg(sig, 3, INT32_MIN, Util::kebabCaseNameMapper).second, "a\n   b");
}

TEST(Renderer, RowsWithoutDocsAreNotPadded) {
  // An empty doc counts as none, so that row ends after its left text with no trailing blanks. The
  // mapper also splits before a digit, turning a1 into a-1.
  const MainData main(std::nullopt, "t",
                      {valueSig("a1", StringRead::instance(), {.doc = ""}),
                       valueSig("longerName", StringRead::instance(), {.doc = "x"})},
                      std::nullopt);
  EXPECT_EQ(Renderer::formatMainMethodSignature(main, 0, 21, RenderSettings{}),
            "t\n"
            "  --a-1 <str>\n"
            "  --longer-name <str>    x\n");
}

TEST(Renderer, NoVisibleArguments) {
  const MainData bare(std::nullopt, "demo", {flagSig("hide", {.hidden = true})}, std::nullopt);
  // With no visible rows the width is 0, so the maximum over an empty list has to be handled.
  EXPECT_EQ(Renderer::getLeftColWidth(bare.renderedArgSigs(), Util::kebabCaseNameMapper), 0);
  EXPECT_EQ(Renderer::formatMainMethodSignature(bare, 0, 0, RenderSettings{}), "demo\n");
  RenderSettings overridden;
  overridden.nameOverride = "Tool 1";
  // The newline at the start of the override adds no blank line, and the closing one isn't
  // doubled.
  overridden.docOverride = "\nUsage: tool [options]\n";
  EXPECT_EQ(Renderer::formatMainMethodSignature(bare, 0, 0, overridden), "Tool 1\nUsage: tool [options]\n");
}

TEST(Renderer, MarginCharacterAtTheStartOfAWrappedLineIsStripped) {
  const MainData main(std::nullopt, "t", {flagSig("ab", {.doc = "one |two |three"})}, std::nullopt);
  RenderSettings narrow;
  narrow.wrapWidth = 16;  // doc column 10, so 6 per line
  // "one |two" needs 8 and only 6 fit, so the bar starts a new line. Stripping then removes the
  // indent along with the bar, and the text ends up at the left edge.
  EXPECT_EQ(Renderer::formatMainMethodSignature(main, 0, 6, narrow), "t\n  --ab    one\ntwo\nthree\n");
  narrow.wrapWidth = 30;
  // At 30 the doc has 20 per line and its 15 characters fit, so the bars stay inside the line and
  // survive.
  EXPECT_EQ(Renderer::formatMainMethodSignature(main, 0, 6, narrow), "t\n  --ab    one |two |three\n");
}

TEST(Renderer, RowOrder) {
  const MainData main(std::nullopt, "t",
                      {
                          flagSig("debug"),
                          valueSig("rest", flag_testing::stringLeftover()),
                          flagSig("dryRun", {.shortName = 'd'}),
                          flagSig("Zeta"),
                          flagSig("outputDir"),
                          flagSig("output-a"),
                          flagSig("second", {.name = "debug"}),
                      },
                      std::nullopt);
  // The expected order fits a key of the short letter if there is one and otherwise the unmapped
  // name: Zeta leads because capitals sort before small letters, and d comes before debug. The
  // leftover goes last, and two rows with the same text both stay.
  const std::string sorted = Renderer::formatMainMethodSignature(main, 0, 0, RenderSettings{.sortArgs = true});
  EXPECT_EQ(sorted,
            "t\n  --zeta\n  -d --dry-run\n  --debug\n  --debug\n  --output-a\n  --output-dir\n  rest <str>...\n");
  // Unsorted, even the leftover keeps its declared place.
  const std::string declared = Renderer::formatMainMethodSignature(main, 0, 0, RenderSettings{.sortArgs = false});
  EXPECT_EQ(declared,
            "t\n  --debug\n  rest <str>...\n  -d --dry-run\n  --zeta\n  --output-dir\n  --output-a\n  --debug\n");
}

TEST(Renderer, LeftColumnTexts) {
  // A flag shows no value type. A one-letter name gives just the short form, a positional argument
  // loses its dashes, and the leftover has dots after its type.
  const std::pair<ArgSig, std::string> cases[] = {
      {flagSig("verbose", {.shortName = 'v'}), "-v --verbose"},
      {flagSig("v"), "-v"},
      {valueSig("jobs", IntRead::instance()), "--jobs <int>"},
      {valueSig("j", IntRead::instance()), "-j <int>"},
      {valueSig("target", StringRead::instance(), {.positional = true}), "target <str>"},
      {valueSig("define", flag_testing::stringMap(), {.shortName = 'D'}), "-D --define <k=v>"},
      {valueSig("rest", flag_testing::stringLeftover()), "rest <str>..."},
  };
  for (const auto& [sig, text] : cases) EXPECT_EQ(Renderer::renderArgShort(sig, Util::kebabCaseNameMapper), text);
}

TEST(ParserForClass, FailuresComeBackAsTheRenderedText) {
  struct Demo {
    Flag verbose;
    std::string outputDir;
  };
  RecordSchema<Demo> schema;
  schema.field("verbose", &Demo::verbose, {.shortName = 'v'}).field("outputDir", &Demo::outputDir, {});
  const ParserForClass<Demo> parser = schema.parser("demo");
  const std::vector<std::string> twice = {"--output-dir", "x", "--output-dir", "y"};
  const ParseSettings settings{.allowRepeats = false, .render = width60()};
  const Outcome<Demo> parsed = parser.constructEither(twice, settings);
  ASSERT_FALSE(parsed.isSuccess());
  // The raw call has to use the same switches as settings, or the two results would not fail
  // alike.
  const Result<Demo> raw = parser.constructRaw(twice, false, false, Util::kebabCaseNameMapper);
  EXPECT_EQ(parsed.error(), Renderer::renderResult(parser.main, *raw.failure(), settings.render));
  EXPECT_EQ(parsed.error(),
            "Duplicate arguments for --output-dir <str>: \"x\" \"y\"\n"
            "Expected Signature: demo\n"
            "  --output-dir <str>\n"
            "  -v --verbose\n"
            "\n");
}

}  // namespace
}  // namespace flagwise
