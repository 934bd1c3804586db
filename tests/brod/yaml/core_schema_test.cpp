/*
 * Checks how YAML text becomes a tree of YamlNode values, first scalar by scalar and then for
 * whole documents. The scalar tests call the resolvers directly and compare kind and normalized
 * text. The document tests go through readYamlText, which returns an error kind, an error text and
 * a root, so they look at the error before they trust the tree. Most trees are compared through
 * toString, which prints mappings as {k=v} and sequences as [a, b].
 */
#include "brod/yaml/core_schema.h"

#include <gtest/gtest.h>

#include "brod/yaml/config_reader.h"
#include "support/case_name.h"
#include "support/linear_time.h"

namespace brod::yaml {
namespace {

using Kind = YamlNode::Kind;

// One plain scalar as written, with the kind it must resolve to and the normalized text its node
// must carry. For strings that text is the input unchanged; for numbers, booleans and nulls it may
// differ.
struct ScalarCase {
  const char* plain;
  Kind kind;
  const char* text;
};

class PlainScalarTest : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(PlainScalarTest, ResolvesByTheCoreSchema) {
  YamlNode node = resolvePlainScalar(GetParam().plain);
  EXPECT_EQ(node.kind, GetParam().kind) << GetParam().plain;
  EXPECT_EQ(node.text, GetParam().text) << GetParam().plain;
}

// Integers are rewritten in decimal without a plus sign or leading zeros: 0o17 is 1*8+7 = 15, 0x1F
// is 16+15 = 31, and 017 is 17, not octal. The value with eighteen F digits is 2^72-1, so integers
// must not be squeezed into 64 bits. Near misses such as nULL, yes, 0x and 1_000 stay strings with
// their spelling kept.
INSTANTIATE_TEST_SUITE_P(
    CoreSchema, PlainScalarTest,
    ::testing::Values(ScalarCase{"", Kind::Null, ""}, ScalarCase{"~", Kind::Null, ""},
                      ScalarCase{"null", Kind::Null, ""}, ScalarCase{"NULL", Kind::Null, ""},
                      ScalarCase{"nULL", Kind::String, "nULL"}, ScalarCase{"true", Kind::Boolean, "true"},
                      ScalarCase{"FALSE", Kind::Boolean, "false"}, ScalarCase{"yes", Kind::String, "yes"},
                      ScalarCase{"on", Kind::String, "on"}, ScalarCase{"21", Kind::Integer, "21"},
                      ScalarCase{"+21", Kind::Integer, "21"}, ScalarCase{"-007", Kind::Integer, "-7"},
                      ScalarCase{"-0", Kind::Integer, "0"}, ScalarCase{"0o17", Kind::Integer, "15"},
                      ScalarCase{"0x1F", Kind::Integer, "31"}, ScalarCase{"0x", Kind::String, "0x"},
                      ScalarCase{"017", Kind::Integer, "17"},
                      ScalarCase{"123456789012345678901234567890", Kind::Integer, "123456789012345678901234567890"},
                      ScalarCase{"0xFFFFFFFFFFFFFFFFFF", Kind::Integer, "4722366482869645213695"},
                      ScalarCase{"17.0", Kind::Float, "17.0"}, ScalarCase{"17.", Kind::Float, "17.0"},
                      ScalarCase{".5", Kind::Float, "0.5"}, ScalarCase{"1e3", Kind::Float, "1000.0"},
                      ScalarCase{"1e7", Kind::Float, "1.0E7"}, ScalarCase{"1.25e-4", Kind::Float, "1.25E-4"},
                      ScalarCase{"0.001", Kind::Float, "0.001"}, ScalarCase{"-2.5", Kind::Float, "-2.5"},
                      ScalarCase{"0.1", Kind::Float, "0.1"}, ScalarCase{"1234567.5", Kind::Float, "1234567.5"},
                      ScalarCase{".inf", Kind::Float, "Infinity"}, ScalarCase{"-.Inf", Kind::Float, "-Infinity"},
                      ScalarCase{".NaN", Kind::Float, "NaN"}, ScalarCase{"1.2.3", Kind::String, "1.2.3"},
                      ScalarCase{"zulu:21", Kind::String, "zulu:21"}, ScalarCase{"1_000", Kind::String, "1_000"}),
    testing_support::IndexedName{[](const ScalarCase& c) { return c.plain; }});

TEST(JavaDoubleText, UsesShortestDigitsAndJavaNotation) {
  EXPECT_EQ(javaDoubleText(0.0), "0.0");
  EXPECT_EQ(javaDoubleText(-0.0), "-0.0");
  EXPECT_EQ(javaDoubleText(9999999.0), "9999999.0");
  EXPECT_EQ(javaDoubleText(1e-3), "0.001");
  EXPECT_EQ(javaDoubleText(9.99e-4), "9.99E-4");
  EXPECT_EQ(javaDoubleText(1.0e21), "1.0E21");
  EXPECT_EQ(javaDoubleText(123.456), "123.456");
}

// An explicit tag overrides what the plain text would resolve to: 21 becomes a string under str
// and 21.0 under float. A text that does not fit its tag, such as abc under int, falls back to a
// string, and so does a scalar with a custom tag, even when it reads true.
TEST(TaggedScalar, FollowsTheExplicitTag) {
  EXPECT_EQ(resolveTaggedScalar("tag:yaml.org,2002:str", "21").kind, Kind::String);
  EXPECT_EQ(resolveTaggedScalar("tag:yaml.org,2002:int", "21").text, "21");
  EXPECT_EQ(resolveTaggedScalar("tag:yaml.org,2002:float", "21").text, "21.0");
  EXPECT_EQ(resolveTaggedScalar("tag:yaml.org,2002:int", "abc").kind, Kind::String);
  EXPECT_EQ(resolveTaggedScalar("!custom", "true").kind, Kind::String);
}

TEST(ReadYamlText, BuildsTheTreeWithResolvedScalars) {
  YamlReadResult result = readYamlText(
      "brod-jvm-version: 21\n"
      "brod-jvm-opts:\n  - -Xss4m\n  - '42'\n  - 1.5\n"
      "quoted: \"true\"\n"
      "nested: {a: [1, 2], b: ~}\n");
  ASSERT_EQ(result.error, YamlReadResult::Error::None) << result.errorText;
  const YamlNode& root = result.root;
  ASSERT_EQ(root.kind, Kind::Mapping);
  EXPECT_EQ(root.find("brod-jvm-version")->kind, Kind::Integer);
  EXPECT_EQ(root.find("brod-jvm-version")->text, "21");
  // Quotes decide the kind before the content does: '42' stays a string though it looks like an
  // integer, while the unquoted 1.5 after it is resolved as a number.
  const YamlNode* opts = root.find("brod-jvm-opts");
  ASSERT_EQ(opts->items.size(), 3u);
  EXPECT_EQ(opts->items[1].kind, Kind::String);
  EXPECT_EQ(opts->items[2].text, "1.5");
  EXPECT_EQ(root.find("quoted")->kind, Kind::String);
  EXPECT_EQ(root.find("nested")->toString(), "{a=[1, 2], b=null}");
  // An absent key gives a null pointer and no error, so a caller has to check the result of find
  // before using it.
  EXPECT_EQ(root.find("missing"), nullptr);
}

// A text without any content is a valid document whose root is null; callers can't take a
// successful read to mean that the root is a mapping.
TEST(ReadYamlText, EmptyAndCommentOnlyTextsAreNull) {
  for (const char* text : {"", "# only a comment\n", "\n\n"}) {
    YamlReadResult result = readYamlText(text);
    EXPECT_EQ(result.error, YamlReadResult::Error::None) << text;
    EXPECT_EQ(result.root.kind, Kind::Null) << text;
  }
}

TEST(ReadYamlText, ExpandsAliases) {
  YamlReadResult result = readYamlText("base: &b [x, y]\ncopy: *b\n");
  ASSERT_EQ(result.error, YamlReadResult::Error::None) << result.errorText;
  EXPECT_EQ(result.root.find("copy")->toString(), "[x, y]");
}

// Each level lists the level before it ten times, so a0 holds 10 scalars, a1 stands for 100, and
// a9 for 10^10, all from ten short lines. Expanding that would exhaust memory, so the reader has
// to give up at a limit on nodes, and its message says so.
TEST(ReadYamlText, StopsAnAliasBomb) {
  std::string text = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i < 10; ++i) {
    std::string prev = "*a" + std::to_string(i - 1);
    text += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" + prev;
    for (int j = 0; j < 9; ++j) text += ", " + prev;
    text += "]\n";
  }
  YamlReadResult result = readYamlText(text);
  // The text is grammatical YAML, hence Other and not Grammar.
  EXPECT_EQ(result.error, YamlReadResult::Error::Other);
  EXPECT_NE(result.errorText.find("nodes"), std::string::npos);
}

// The anchor x is still open when *x is met, so expanding it would never end.
TEST(ReadYamlText, RefusesAnAliasInsideItsOwnAnchor) {
  EXPECT_NE(readYamlText("a: &x [1, *x]\n").error, YamlReadResult::Error::None);
}

// An anchor name may be used again, and an alias means the latest one before it. In the second
// case *x gives [1] though y has become 2 by then: the alias inside x was bound when x was read.
// The third case takes an anchor from inside another anchored node, then the outer node as a
// whole.
TEST(ReadYamlText, AnAliasTakesTheLatestAnchorBeforeIt) {
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"a: &x 1\nb: *x\nc: &x 2\nd: *x\n", "{a=1, b=1, c=2, d=2}"},
      {"- &y 1\n- &x [*y]\n- &y 2\n- *x\n", "[1, [1], 2, [1]]"},
      {"- &x {k: &y v}\n- *y\n- *x\n", "[{k=v}, v, {k=v}]"},
  };
  for (const Case& c : cases) {
    YamlReadResult result = readYamlText(c.text);
    ASSERT_EQ(result.error, YamlReadResult::Error::None) << c.text << result.errorText;
    EXPECT_EQ(result.root.toString(), c.tree) << c.text;
  }
  // An anchor further down does not count, even if the name matches.
  YamlReadResult forward = readYamlText("a: *x\nb: &x 1\n");
  EXPECT_EQ(forward.error, YamlReadResult::Error::Grammar);
  EXPECT_EQ(forward.errorText, "line 1:5: error: undefined alias *x");
}

// The YAML library resolves an alias by a search over all anchors: 48,000 of
// each took it about 20 s. Resolved by name here, they take well under 3 s
// even on a loaded machine.
TEST(ReadYamlText, ManyAnchorsAndAliasesTakeLinearTime) {
  constexpr int kCount = 48000;
  std::string text;
  // All anchors come first and all aliases after them, so each alias is looked up while all 48,000
  // names are known.
  for (int i = 0; i < kCount; ++i) text += "- &a" + std::to_string(i) + " x\n";
  for (int i = 0; i < kCount; ++i) text += "- *a" + std::to_string(i) + "\n";
  YamlReadResult result;
  EXPECT_LT(testing_support::timeOf([&] { result = readYamlText(text); }), testing_support::kLinearTimeLimit);
  ASSERT_EQ(result.error, YamlReadResult::Error::None) << result.errorText;
  // An alias makes an item of its own, so the sequence holds 96,000 items.
  EXPECT_EQ(result.root.items.size(), 2u * kCount);
}

// The YAML library never returned on "%" followed by the byte 0xFF.
TEST(ReadYamlText, RefusesIllFormedUtf8) {
  // The byte in the message counts from 0 over the whole text, while line and column count from 1.
  // Columns count characters, not bytes: in the third case the two-byte \xC3\xA9 fills column 4,
  // so the bad sequence starts at column 5 and at byte 5.
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"%\xFF", "line 1:2: error: ill-formed UTF-8 at byte 1"},
      {"a: b\nc: \xC3", "line 2:4: error: ill-formed UTF-8 at byte 8"},
      {"k: \xC3\xA9\xED\xA0\x80", "line 1:5: error: ill-formed UTF-8 at byte 5"},
  };
  for (const Case& c : cases) {
    YamlReadResult result = readYamlText(c.text);
    EXPECT_EQ(result.error, YamlReadResult::Error::Grammar) << c.text;
    EXPECT_EQ(result.errorText, c.error) << c.text;
  }
}

TEST(ReadYamlText, ReportsGrammarErrorsWithTheirPosition) {
  // The expected text is the position, the message, the source line and a caret below the column.
  // An error at column 6 puts five spaces before the caret. In the quoted scalar case "\r\n" ends
  // one line, not two, and the error lies at column 5, just past the four characters of the last
  // line.
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"a: b\n- c\n", "line 2:1: error: did not find expected key, while parsing a block mapping at line 1:1\n- c\n^"},
      // The former YAML library read freed memory on this one.
      {"? p:\t-", "line 1:6: error: block sequence entries are not allowed in this context\n? p:\t-\n     ^"},
      {"a: \"b\r\nc: d",
       "line 2:5: error: found unexpected end of stream, while scanning a quoted scalar at line 1:4"
       "\nc: d\n    ^"},
      {"k: [v\x1b]", "line 1:6: error: control characters are not allowed\nk: [v\x1b]\n     ^"},
  };
  for (const auto& c : cases) {
    const YamlReadResult result = readYamlText(c.text);
    EXPECT_EQ(result.error, YamlReadResult::Error::Grammar) << c.text;
    EXPECT_EQ(result.errorText, c.error) << c.text;
  }
}

// Under YAML 1.2 only "\n" and "\r" end lines: U+0085, U+2028 and U+2029
// are characters of the values they are in, whatever the parser's own rules.
TEST(ReadYamlText, KeepsUnicodeLineSeparatorsInValues) {
  const struct {
    std::string text;
    const char* tree;
  } cases[] = {
      {"a: x\u2028y\nb: \"p\u2029q\"\nc: 'r\u0085s'\n", "{a=x\u2028y, b=p\u2029q, c=r\u0085s}"},
      {"- |\n  one\u2028two\n- \u0085\n", "[one\u2028two\n, \u0085]"},
      // The stand-ins chosen for them are characters the text neither holds
      // nor names in an escape.
      {"- \"\\uE000\\uE001\u2028\"\n- \uE002\u2029\n", "[\uE000\uE001\u2028, \uE002\u2029]"},
  };
  for (const auto& c : cases) {
    const YamlReadResult result = readYamlText(c.text);
    ASSERT_EQ(result.error, YamlReadResult::Error::None) << c.text << result.errorText;
    EXPECT_EQ(result.root.toString(), c.tree) << c.text;
  }
  EXPECT_EQ(readYamlText("a: [1,\n\u2028 2 ]\nb: {\n").errorText.rfind("line 4:1: error: ", 0), 0u);
}

// Under YAML 1.2 a tab before nothing but white space or a comment is
// separation space; the parser's own rules refuse it as indentation. Where
// such a line may be content, in a block scalar, the text reads as it stands.
TEST(ReadYamlText, TabsOnBlankAndCommentLinesSeparate) {
  // The cases differ by what surrounds the tab. Between entries the line vanishes. Inside a plain
  // scalar it counts as a blank line, so x and y are joined by a line break. Inside double quotes
  // the # starts no comment and stays in the value.
  const struct {
    std::string text;
    const char* tree;  // or, when it starts with "line ", the error
  } cases[] = {
      {"a: 1\n\t\nb: 2\n", "{a=1, b=2}"},
      {"a: 1\n\t # note\t\nb: 2\n", "{a=1, b=2}"},
      {"\t# first\na:\n  b: 1\n \t\n  c: [x,\n\t\n y]\n", "{a={b=1, c=[x, y]}}"},
      {"a: 1\r\n\t\r\nb: 2\r\n", "{a=1, b=2}"},
      {"a: x\n\t\n  y\n", "{a=x\ny}"},
      {"a: \"x\n\t# y\n z\"\n", "{a=x # y z}"},
      // A tab that more than indents a line of a block scalar is its content.
      {"a: |\n  x\n  \t\n  y\nb: 1\n", "{a=x\n\t\ny\n, b=1}"},
      {"a: |\n  x\n\t\n  y\n", "line 3:1: error: found a tab character where an indentation space is expected"},
      {"\ta: 1\n", "line 1:1: error: found character that cannot start any token"},
  };
  for (const auto& c : cases) {
    const YamlReadResult result = readYamlText(c.text);
    // The error cases fix just the start of the message, so the source excerpt behind it is left
    // open.
    if (std::string_view(c.tree).starts_with("line ")) {
      EXPECT_EQ(result.error, YamlReadResult::Error::Grammar) << c.text;
      EXPECT_EQ(result.errorText.rfind(c.tree, 0), 0u) << c.text << result.errorText;
    } else {
      ASSERT_EQ(result.error, YamlReadResult::Error::None) << c.text << result.errorText;
      EXPECT_EQ(result.root.toString(), c.tree) << c.text;
    }
  }
}

// The former YAML library leaked on a single-quoted scalar of escaped quotes.
TEST(ReadYamlText, ReadsEscapedSingleQuotes) {
  // Of the twelve quotes the outer two delimit the scalar; the ten between them are five escaped
  // pairs, giving five quotes.
  const YamlReadResult result = readYamlText("''''''''''''");
  ASSERT_EQ(result.error, YamlReadResult::Error::None) << result.errorText;
  EXPECT_EQ(result.root.kind, Kind::String);
  EXPECT_EQ(result.root.text, "'''''");
}

// Two documents in one text are valid YAML, so this is no grammar error: the reader returns one
// root and refuses the text instead of dropping the second document.
TEST(ReadYamlText, RefusesASecondDocument) {
  YamlReadResult result = readYamlText("a: 1\n---\nb: 2\n");
  EXPECT_EQ(result.error, YamlReadResult::Error::Other);
}

}  // namespace
}  // namespace brod::yaml
