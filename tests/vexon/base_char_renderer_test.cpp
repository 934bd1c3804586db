/*
 * Checks the JSON text written for values, in compact and indented form. Most tests render a whole
 * value tree; others call the visitor methods directly, to reach cases such as numeric member
 * names or output still waiting in the buffer. In direct use each member goes through visitKey,
 * visitKeyValue, subVisitor and visitValue in that order, and visitEnd closes the container.
 */
#include "vexon/base_char_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/failure_text.h"
#include "vexon/string_renderer.h"
#include "vexon/value.h"

namespace vexon {
namespace {

using testing_support::failureText;

// An indent of -1 means compact output, and zero or more means one line per element.
std::string rendered(const ValuePtr& value, int indent = -1, bool escapeUnicode = false) {
  return value->render(indent, escapeUnicode);
}

TEST(Renderer, NumbersTryInt32ThenInt64ThenShortestDecimal) {
  const double inf = std::numeric_limits<double>::infinity();
  // The rows sit on the edges of each range. 2147483648.0 is one past int32 and still prints as a
  // whole number through int64, while 9223372036854775808.0 is 2^63, one past int64, and falls to
  // the decimal form with an exponent. Negative zero passes as the integer 0 and loses its sign.
  // JSON has no infinities or NaN, so those come out as quoted strings.
  const std::pair<double, const char*> cases[] = {
      {inf, R"("Infinity")"},
      {-inf, R"("-Infinity")"},
      {std::nan(""), R"("NaN")"},
      {1.0, "1"},
      {3.0, "3"},
      {-0.0, "0"},
      {-2147483648.0, "-2147483648"},
      {2147483647.0, "2147483647"},
      {2147483648.0, "2147483648"},
      {-2147483649.0, "-2147483649"},
      {1e15, "1000000000000000"},
      {1e18, "1000000000000000000"},
      {-9223372036854775808.0, "-9223372036854775808"},
      {9223372036854775808.0, "9.223372036854776E18"},
      {1e19, "1.0E19"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1e-7, "1.0E-7"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(rendered(Num::apply(value)), text) << value;
}

TEST(Renderer, Int32Path) {
  // The lowest int32 is written as a subtraction because 2147483648 doesn't fit an int literal. It
  // also has no positive counterpart in int32, so it catches digit code that simply negates its
  // input.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {10, "10"},
      {100, "100"},
      {-1000000, "-1000000"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& [value, text] : cases) {
    StringRenderer one;
    one.visitInt32(value);
    EXPECT_EQ(one.text(), text);
  }
}

struct LayoutCase {
  const char* name;
  ValuePtr value;
  int indent;
  std::string text;
};

TEST(Renderer, LayoutCompactAndIndented) {
  const auto pair = [] { return Arr::apply({Num::apply(1), Num::apply(2)}); };
  const auto withEmpty = [] { return Obj::apply({{"a", Arr::apply()}}); };
  const auto nested = [] {
    return Obj::apply(
        {{"a", Num::apply(1)}, {"b", Arr::apply({Null::instance(), Obj::apply({{"c", True::instance()}})})}});
  };
  // Indent 0 still breaks lines and puts a space after the colon, but adds no leading spaces.
  // Empty containers stay on one line at any of the indents tried. Leading spaces are depth times
  // indent: in "nested indent 1" the member "c" lies three levels deep and gets three.
  const LayoutCase cases[] = {
      {"pair compact", pair(), -1, "[1,2]"},
      {"pair indent 2", pair(), 2, "[\n  1,\n  2\n]"},
      {"pair indent 0", pair(), 0, "[\n1,\n2\n]"},
      {"empty array", Arr::apply(), -1, "[]"},
      {"empty array indented", Arr::apply(), 2, "[]"},
      {"empty object", Obj::apply({}), 2, "{}"},
      {"member with empty array", withEmpty(), 2, "{\n  \"a\": []\n}"},
      {"member with empty array compact", withEmpty(), -1, "{\"a\":[]}"},
      {"two members compact", Obj::apply({{"a", Num::apply(1)}, {"b", Num::apply(2)}}), -1, R"({"a":1,"b":2})"},
      {"nested compact", nested(), -1, R"({"a":1,"b":[null,{"c":true}]})"},
      {"nested indent 1", nested(), 1, "{\n \"a\": 1,\n \"b\": [\n  null,\n  {\n   \"c\": true\n  }\n ]\n}"},
      {"nested indent 0", nested(), 0, "{\n\"a\": 1,\n\"b\": [\nnull,\n{\n\"c\": true\n}\n]\n}"},
      {"false", False::instance(), 2, "false"},
      {"escaped member name", Obj::apply({{"q\"\n", Str::apply("x")}}), -1, R"({"q\"\n":"x"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(rendered(c.value, c.indent), c.text) << c.name;
}

TEST(Renderer, EscapeUnicodeSetting) {
  // The bytes are UTF-8 for U+00E9, U+1F600 and the control character U+0001. Escaping writes
  // U+1F600 as a surrogate pair: less 0x10000 it is 0xF600, whose upper bits 0x3D give d83d and
  // lower bits 0x200 give de00. The control character is escaped under both settings, as JSON
  // requires.
  const auto text = Str::apply("\xC3\xA9\xF0\x9F\x98\x80\x01");
  EXPECT_EQ(rendered(text, -1, true), R"("\u00e9\ud83d\ude00\u0001")");
  EXPECT_EQ(rendered(text, -1, false), "\"\xC3\xA9\xF0\x9F\x98\x80\\u0001\"");
  EXPECT_EQ(rendered(Obj::apply({{"\xC3\xA9", Num::apply(1)}}), -1, true), R"({"\u00e9":1})");
}

// Drives the visitor protocol by hand, as a caller other than the value walk would.
TEST(Renderer, NonStringMemberNamesAreQuoted) {
  StringRenderer renderer(2);
  auto object = renderer.visitObject(1, true);
  // JSON member names must be strings, so the number 1.5 sent as a key has to come out in quotes.
  object->visitKey().visitFloat64(1.5);
  object->visitKeyValue();
  object->subVisitor().visitTrue();
  object->visitValue();
  object->visitEnd();
  EXPECT_EQ(renderer.text(), "{\n  \"1.5\": true\n}");
}

TEST(Renderer, ObjectsWithNonJsonableKeysBecomeArraysOfPairs) {
  StringRenderer renderer;
  // Passing false for the second argument says the keys can't serve as JSON names. The object then
  // becomes an array of [key, value] pairs, and the keys 1 and 2 keep their number form without
  // quotes.
  auto object = renderer.visitObject(2, false);
  for (int key : {1, 2}) {
    object->visitKey().visitInt32(key);
    object->visitKeyValue();
    object->subVisitor().visitString("v");
    object->visitValue();
  }
  object->visitEnd();
  EXPECT_EQ(renderer.text(), R"([[1,"v"],[2,"v"]])");
}

TEST(Renderer, PendingTextReachesTheSinkPastAThousandCharactersInsideContainers) {
  std::string out;
  BaseCharRenderer renderer(out, -1, false);
  auto array = renderer.visitArray(-1);
  array->subVisitor().visitString(std::string(996, 'x'));
  array->visitValue();
  EXPECT_EQ(out, "");  // "[" and 998 characters: not yet beyond 1000
  // Adds a comma and four letters to the 999 characters waiting, which makes 1004 and passes the
  // limit.
  array->subVisitor().visitNull();
  array->visitValue();
  EXPECT_EQ(out.size(), 1004u);  // the null took it beyond: everything handed over
  array->subVisitor().visitTrue();
  array->visitValue();
  // The five characters of ",true" are held back again, since the count starts afresh once the
  // text is handed over.
  EXPECT_EQ(out.size(), 1004u);
  // Ending the outermost container must hand over whatever is still waiting, or the tail ",true]"
  // would be lost.
  array->visitEnd();
  EXPECT_EQ(out, "[\"" + std::string(996, 'x') + "\",null,true]");
}

TEST(Renderer, RefusesANegativeIndentOtherThanCompact) {
  EXPECT_THROW(Arr::apply({Num::apply(1)})->render(-2), platform::Failure);
}

TEST(Renderer, AnIndentRunBeyondTheBufferFailsCleanly) {
  // One level already asks for 2147483647 spaces, and the second for twice that, which would wrap
  // to -2 in signed 32-bit arithmetic. The render must end in a failure rather than write with a
  // wrapped length.
  const auto nested = Arr::apply({Arr::apply({Num::apply(1)})});
  EXPECT_EQ(failureText([&] { nested->render(std::numeric_limits<std::int32_t>::max()); }),
            "java.lang.OutOfMemoryError: Requested array size exceeds VM limit");
}

TEST(StringRenderer, IsARecordOfItsTwoSettings) {
  EXPECT_EQ(StringRenderer().toString(), "StringRenderer(-1, false)");
  EXPECT_EQ(StringRenderer(2, true).toString(), "StringRenderer(2, true)");
  EXPECT_TRUE(StringRenderer(2, true) == StringRenderer(2, true));
  EXPECT_FALSE(StringRenderer(2, true) == StringRenderer(2, false));
}

}  // namespace
}  // namespace vexon
