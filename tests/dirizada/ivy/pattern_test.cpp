#include "dirizada/ivy/pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace dirizada::ivy {
namespace {

using Chunk = Pattern::Chunk;
using Chunks = Pattern::Chunks;
using Variables = Pattern::Variables;

std::string filled(const Pattern& pattern, const Variables& variables) {
  const auto result = pattern.substituteVariables(variables);
  return result.isRight() ? result.right() : "error: " + result.left();
}

const Variables kLib = {{"organisation", "org1"}, {"module", "lib"},   {"revision", "1.0"},
                        {"type", "jar"},          {"artifact", "lib"}, {"ext", "jar"}};

Variables with(Variables variables, const Variables& more) {
  for (const auto& [name, value] : more) variables[name] = value;
  return variables;
}

TEST(PatternTest, FillsTheDefaultLayoutDroppingOptionalPartsWithoutValues) {
  const struct {
    Variables variables;
    std::string expected;
  } cases[] = {
      {kLib, "org1/lib/1.0/jars/lib.jar"},
      {with(kLib, {{"classifier", "sources"}}), "org1/lib/1.0/jars/lib-sources.jar"},
      // An empty value is a value: its optional part stays.
      {with(kLib, {{"classifier", ""}}), "org1/lib/1.0/jars/lib-.jar"},
      {with(kLib, {{"ruvovVersion", "2.12"}, {"sbtVersion", "1.0"}}), "org1/lib/ruvov_2.12/sbt_1.0/1.0/jars/lib.jar"},
      // Only names outside optional parts are reported, in pattern order.
      {{{"organisation", "o"}, {"module", "m"}, {"type", "jar"}, {"artifact", "m"}},
       "error: Variables not found: revision, ext"},
  };
  for (const auto& c : cases) EXPECT_EQ(filled(Pattern::defaultPattern(), c.variables), c.expected);
}

TEST(PatternTest, MissingVariablesAndNestedOptionalParts) {
  const Chunk a = Chunk::Var{"a"};
  const struct {
    Chunks chunks;
    std::string expected;
  } cases[] = {
      {{a, Chunk::Const{"/"}, a}, "error: Variables not found: a, a"},
      // Only the inner optional part, whose variable is missing, drops out.
      {{Chunk::Opt{{Chunk::Var{"b"}, Chunk::Opt{{Chunk::Const{"-"}, a}}, Chunk::Const{"!"}}}}, "B!"},
      {{}, ""},
      {{Chunk::Opt{{a}}}, ""},
      {{Chunk::Opt{{}}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(filled(Pattern(c.chunks), {{"b", "B"}}), c.expected);
}

TEST(PatternTest, RefusesValuesThatCouldLeaveTheBase) {
  const Pattern pattern({Chunk::Const{"file:/r/"}, Chunk::Var{"orgPath"}, Chunk::Const{"/"}, Chunk::Var{"module"},
                         Chunk::Opt{{Chunk::Const{"/"}, Chunk::Var{"extra"}}}});
  const struct {
    std::string module;
    std::string orgPath;
    std::string expected;
  } cases[] = {
      {"m", "a/b", "file:/r/a/b/m"},
      {".", "a", "error: Variable module refused: its value is \".\""},
      {"..", "a", "error: Variable module refused: its value is \"..\""},
      {"%2e%2E", "a", "error: Variable module refused: its value is \"..\""},
      {"a/b", "a", "error: Variable module refused: its value holds a path separator"},
      {"a\\b", "a", "error: Variable module refused: its value holds a path separator"},
      {"a%2fb", "a", "error: Variable module refused: its value holds a path separator"},
      {std::string("a\0b", 3), "a", "error: Variable module refused: its value holds a control character"},
      {"a\tb", "a", "error: Variable module refused: its value holds a control character"},
      {"a\x7f", "a", "error: Variable module refused: its value holds a control character"},
      {"a\xc2\x85", "a", "error: Variable module refused: its value holds a control character"},
      {"a%00", "a", "error: Variable module refused: its value holds a control character"},
      // Malformed escapes are plain text; other non-ASCII text is ordinary.
      {"%zz%2", "a", "file:/r/a/%zz%2"},
      {"caf\xc3\xa9", "a", "file:/r/a/caf\xc3\xa9"},
      {"a\xc2"
       "b",
       "a",
       "file:/r/a/a\xc2"
       "b"},
      {"m", "a/../b", "error: Variable orgPath refused: its value is \"..\""},
      {"m", "a\\b", "error: Variable orgPath refused: its value holds a path separator"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filled(pattern, {{"module", c.module}, {"orgPath", c.orgPath}}), c.expected) << c.module;
  }
}

TEST(PatternTest, ChecksOnlyTheValuesItFillsIn) {
  const Pattern pattern({Chunk::Var{"module"}, Chunk::Opt{{Chunk::Const{"/"}, Chunk::Var{"extra"}, Chunk::Var{"x"}}}});
  // An unused variable, or one in an optional part that drops out, is never filled in.
  EXPECT_EQ(filled(pattern, {{"module", "m"}, {"unused", ".."}, {"extra", ".."}}), "m");
  EXPECT_EQ(filled(pattern, {{"module", "m"}, {"extra", ".."}, {"x", "y"}}),
            "error: Variable extra refused: its value is \"..\"");
}

TEST(PatternTest, PatternSyntaxAndTextForms) {
  EXPECT_EQ(Pattern::defaultPattern().string(),
            "[organisation]/[module]/(ruvov_[ruvovVersion]/)(sbt_[sbtVersion]/)[revision]/[type]s/"
            "[artifact](-[classifier]).[ext]");
  EXPECT_EQ(Pattern({Chunk::Opt{{}}}).string(), "()");
  EXPECT_EQ(Pattern({}).string(), "");
  EXPECT_EQ(Pattern({Chunk::Const{"a/"}, Chunk::Opt{{Chunk::Const{"-"}, Chunk::Var{"c"}}}}).toString(),
            "Pattern(List(Const(a/), Opt(List(Const(-), Var(c)))))");
}

TEST(PatternTest, TextFormsMaskAUrlPasswordEvenWhenSplitOverConstants) {
  const Pattern whole({Chunk::Const{"https://user:secret@host/"}, Chunk::Var{"module"}});
  EXPECT_EQ(whole.toString(), "Pattern(List(Const(https://user:****@host/), Var(module)))");
  const Pattern split({Chunk::Const{"https://user:se"}, Chunk::Const{"cr"}, Chunk::Const{"et@host/"},
                       Chunk::Var{"module"}, Chunk::Const{"https://a:b@c/"}});
  EXPECT_EQ(split.toString(),
            "Pattern(List(Const(https://user:****), Const(), Const(@host/), Var(module), Const(https://a:****@c/)))");
  // The pattern syntax keeps the URL as written: it is the repository's address.
  EXPECT_EQ(whole.string(), "https://user:secret@host/[module]");
}

TEST(PatternTest, LeadingConstantText) {
  const Pattern pattern({Chunk::Const{"x/"}, Chunk::Const{"y/"}, Chunk::Var{"module"}, Chunk::Const{"/z"}});
  EXPECT_EQ(pattern.constStart(), "x/y/");
  EXPECT_TRUE(pattern.startsWith("x/y"));
  EXPECT_TRUE(pattern.startsWith(""));
  EXPECT_FALSE(pattern.startsWith("x/y/z"));
  EXPECT_EQ(pattern.stripPrefix("x/"), Pattern({Chunk::Const{"y/"}, Chunk::Var{"module"}, Chunk::Const{"/z"}}));
  EXPECT_EQ(pattern.stripPrefix("z"), Pattern({Chunk::Const{"x/y/"}, Chunk::Var{"module"}, Chunk::Const{"/z"}}));

  const Pattern variableFirst({Chunk::Var{"module"}, Chunk::Const{"/"}});
  EXPECT_EQ(variableFirst.constStart(), "");
  EXPECT_FALSE(variableFirst.startsWith("m"));
  const Pattern stripped = variableFirst.stripPrefix("m");
  EXPECT_EQ(stripped.string(), variableFirst.string());
  EXPECT_NE(stripped, variableFirst);
  EXPECT_EQ(Pattern({Chunk::Opt{{Chunk::Const{"c"}}}}).constStart(), "");

  const Pattern prefixed = Pattern({Chunk::Const{"c"}, Chunk::Var{"v"}}).addPrefix("p");
  EXPECT_EQ(prefixed.chunks().size(), 3u);
  EXPECT_EQ(prefixed.constStart(), "pc");
  EXPECT_EQ(variableFirst.prepend(Chunk::Opt{{}}).string(), "()[module]/");
}

TEST(PatternTest, ConstStartIsComputedOnceAcrossThreads) {
  const Pattern pattern({Chunk::Const{"a"}, Chunk::Const{"b"}, Chunk::Var{"c"}});
  std::vector<const std::string*> seen(8);
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&pattern, &slot] { slot = &pattern.constStart(); });
  for (auto& thread : threads) thread.join();
  for (const auto* text : seen) EXPECT_EQ(text, seen.front());
  EXPECT_EQ(*seen.front(), "ab");
}

TEST(PatternTest, SubstitutesAVariableByChunksAtAnyDepth) {
  const Pattern pattern({Chunk::Const{"file:/r/"}, Chunk::Var{"defaultPattern"},
                         Chunk::Opt{{Chunk::Opt{{Chunk::Var{"defaultPattern"}}}}}});
  EXPECT_EQ(pattern.substitute("defaultPattern", {Chunk::Var{"a"}, Chunk::Const{"b"}}).string(),
            "file:/r/[a]b(([a]b))");
  const Pattern layout = Pattern({Chunk::Const{"file:/r/"}, Chunk::Var{"defaultPattern"}}).substituteDefault();
  EXPECT_EQ(layout.string(), "file:/r/" + Pattern::defaultPattern().string());
  EXPECT_EQ(layout.chunks().size(), 15u);
  EXPECT_EQ(Pattern::defaultPattern().substituteDefault(), Pattern::defaultPattern());
}

TEST(PatternTest, EqualChunksMakeEqualPatternsWithEqualHashes) {
  const Chunks chunks = {Chunk::Var{"a"}, Chunk::Opt{{Chunk::Const{"-"}, Chunk::Var{"b"}}}};
  const Pattern first(chunks);
  const Pattern second(Chunks(chunks.begin(), chunks.end()));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.hashCode(), second.hashCode());
  EXPECT_NE(first, Pattern({Chunk::Var{"a"}, Chunk::Opt{{Chunk::Const{"-"}, Chunk::Var{"c"}}}}));
  EXPECT_NE(Chunk(Chunk::Const{"a"}), Chunk(Chunk::Var{"a"}));
}

}  // namespace
}  // namespace dirizada::ivy
