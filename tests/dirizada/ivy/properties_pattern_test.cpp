#include "dirizada/ivy/properties_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace dirizada::ivy {
namespace {

// The record text of the parsed pattern's chunks, or "error: " and the message.
std::string parsed(std::string_view text) {
  const auto result = PropertiesPattern::parse(text);
  if (result.isLeft()) return "error: " + result.left();
  std::string chunks = result.right().toString();
  return chunks.substr(std::string("PropertiesPattern(").size(), chunks.size() - 19);
}

// The pattern syntax of the substituted pattern, or "error: " and the message.
std::string substituted(std::string_view text, const PropertiesPattern::Properties& properties = {}) {
  const auto pattern = PropertiesPattern::parse(text);
  if (pattern.isLeft()) return "parse error: " + pattern.left();
  const auto result = pattern.right().substituteProperties(properties);
  return result.isRight() ? result.right().toString() : "error: " + result.left();
}

std::string nestedOptionalParts(int depth) { return std::string(depth, '(') + "x" + std::string(depth, ')'); }

TEST(PropertiesPatternTest, ReadsChunksPropertiesAndDefaults) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", "List()"},
      {"(ruvov_[ruvovVersion]/)(sbt_[sbtVersion]/)[organisation]/[module]/[type]s/[artifact]-[revision]"
       "(-[classifier]).[ext]",
       "List(Opt(List(Const(ruvov_), Var(ruvovVersion), Const(/))), Opt(List(Const(sbt_), Var(sbtVersion), "
       "Const(/))), Var(organisation), Const(/), Var(module), Const(/), Var(type), Const(s/), Var(artifact), "
       "Const(-), Var(revision), Opt(List(Const(-), Var(classifier))), Const(.), Var(ext))"},
      {"()", "List(Opt(List()))"},
      {"[a-b]", "List(Var(a-b))"},
      {"${a}", "List(Prop(a, None))"},
      {"${a-}", "List(Prop(a, Some(List())))"},
      {"${a-b-c}", "List(Prop(a, Some(List(Const(b-c)))))"},
      {"${a--b}", "List(Prop(a, Some(List(Const(-b)))))"},
      {"${a b.c}", "List(Prop(a b.c, None))"},
      {"${a-${b-x}}", "List(Prop(a, Some(List(Prop(b, Some(List(Const(x))))))))"},
      {"(x(y)[z])", "List(Opt(List(Const(x), Opt(List(Const(y))), Var(z))))"},
      {"${a-[module]}/x", "List(Prop(a, Some(List(Var(module)))), Const(/x))"},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80/:", "List(Const(caf\xc3\xa9 \xf0\x9f\x98\x80/:))"},
      {nestedOptionalParts(PropertiesPattern::kMaxNesting).substr(PropertiesPattern::kMaxNesting - 2, 5),
       "List(Opt(List(Opt(List(Const(x))))))"},
      {"https://user:secret@host/[module]", "List(Const(https://user:****@host/), Var(module))"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.text;
}

TEST(PropertiesPatternTest, ATextThatDoesNotParseToItsEndIsAnErrorWithItsPosition) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"a]b", "Malformed Ivy pattern at 1:2: unmatched \"]\""},
      {"a)b", "Malformed Ivy pattern at 1:2: unmatched \")\""},
      {"a}b", "Malformed Ivy pattern at 1:2: unmatched \"}\""},
      {"a{b", "Malformed Ivy pattern at 1:2: \"{\" outside a property reference"},
      {"a$b", "Malformed Ivy pattern at 1:2: malformed property reference"},
      {"x${y", "Malformed Ivy pattern at 1:2: malformed property reference"},
      {"x${y-z", "Malformed Ivy pattern at 1:2: malformed property reference"},
      {"${}", "Malformed Ivy pattern at 1:1: malformed property reference"},
      {"${-x}", "Malformed Ivy pattern at 1:1: malformed property reference"},
      {"x[y", "Malformed Ivy pattern at 1:2: unclosed or malformed variable"},
      {"[]", "Malformed Ivy pattern at 1:1: unclosed or malformed variable"},
      {"x(y", "Malformed Ivy pattern at 1:2: unclosed or malformed optional part"},
      // The malformed default makes the whole optional part unreadable.
      {"x/(a/${b-c)/d", "Malformed Ivy pattern at 1:3: unclosed or malformed optional part"},
      {"a\nb]", "Malformed Ivy pattern at 2:2: unmatched \"]\""},
      // Positions count characters, not bytes.
      {"\xc3\xa9\xf0\x9f\x98\x80]", "Malformed Ivy pattern at 1:4: unmatched \"]\""},
      // Only the reserved character is quoted, never the text around it.
      {"https://user:pa(ss@host/[module]", "Malformed Ivy pattern at 1:16: unclosed or malformed optional part"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text), "error: " + c.expected) << c.text;
}

TEST(PropertiesPatternTest, BoundsTheNestingOfOptionalPartsAndDefaults) {
  const int bound = PropertiesPattern::kMaxNesting;
  EXPECT_EQ(parsed(nestedOptionalParts(bound)).substr(0, 9), "List(Opt(");
  EXPECT_EQ(parsed(nestedOptionalParts(bound + 1)),
            "error: Malformed Ivy pattern at 1:65: optional parts and property defaults nest deeper than 64 levels");
  std::string defaults;
  for (int i = 0; i <= bound; ++i) defaults += "${a-";
  defaults += std::string(bound + 1, '}');
  EXPECT_EQ(parsed(defaults), "error: Malformed Ivy pattern at 1:" + std::to_string(4 * bound + 1) +
                                  ": optional parts and property defaults nest deeper than 64 levels");
  // Far beyond the bound the stack stays untouched.
  EXPECT_EQ(parsed(nestedOptionalParts(100000)).substr(0, 33), "error: Malformed Ivy pattern at 1");
}

TEST(PropertiesPatternTest, SubstitutesPropertiesIntoAPattern) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", "Pattern(List())"},
      {"()", "Pattern(List(Opt(List())))"},
      {"${a-}", "Pattern(List())"},
      {"${a-[module]}/x", "Pattern(List(Var(module), Const(/x)))"},
      // Adjacent constants stay apart.
      {"x${a-y}z", "Pattern(List(Const(x), Const(y), Const(z)))"},
      {"(-[classifier])${a-(${b-c})}", "Pattern(List(Opt(List(Const(-), Var(classifier))), Opt(List(Const(c)))))"},
      {"${a}", "error: Property(ies) not found: a"},
      {"(${a})/${b}", "error: Property(ies) not found: a, b"},
      {"${a-${b}}", "error: Property(ies) not found: b"},
      {"${a}/${a}", "error: Property(ies) not found: a, a"},
  };
  for (const auto& c : cases) EXPECT_EQ(substituted(c.text), c.expected) << c.text;
}

TEST(PropertiesPatternTest, AGivenPropertyReplacesItsReferenceByItsValue) {
  EXPECT_EQ(substituted("${host}/${b-[x]}", {{"host", "h"}, {"b", "[y]"}}),
            "Pattern(List(Const(h), Const(/), Const([y])))");
}

}  // namespace
}  // namespace dirizada::ivy
