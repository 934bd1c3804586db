/*
 * Checks the registry of default readers and writers: which instances are shared and which are
 * made per call, what each reader accepts or refuses, and the exact text writers produce. Two
 * helpers carry the work: readFrom pushes a vexon value through a reader, and written renders a
 * value to JSON text. Refusals are compared by their full failure text, so the wording and type
 * name of an error are part of what is fixed here. The last test joins the two directions by
 * writing into a value tree and reading it back.
 */
#include "tressel/default.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "support/failure_text.h"
#include "vexon/string_renderer.h"
#include "vexon/value_builder.h"

namespace tressel {
namespace {

const Default& registry() { return Default::instance(); }

// T is deduced only from an exact shared_ptr to Reader<T>. A ReadWriter pointer converts to that
// but takes no part in deduction, so calls that pass one name T explicitly.
template <class T>
T readFrom(const std::shared_ptr<core::Reader<T>>& reader, const vexon::ValuePtr& value) {
  return value->transform(*reader);
}

// Each call has its own renderer, so the text holds just this one value.
template <class T>
std::string written(const WriterPtr<T>& writer, const T& value) {
  vexon::StringRenderer renderer;
  writer->write(renderer, value);
  return renderer.text();
}

using testing_support::failureText;

// Compares pointers, not behaviour: the finite and infinite names must refer to the very object
// registered for Duration.
TEST(Default, AliasesAreTheSameInstances) {
  EXPECT_EQ(registry().InfiniteDurationReader, registry().DurationReader);
  EXPECT_EQ(registry().FiniteDurationReader, registry().DurationReader);
  EXPECT_EQ(registry().InfiniteDurationWriter, registry().DurationWriter);
  EXPECT_EQ(registry().FiniteDurationWriter, registry().DurationWriter);
}

TEST(Default, OneRegistryForConcurrentFirstUsers) {
  // Each thread writes its own slot, and both joins come before the slots are read, so the test
  // itself has no data race.
  const Default* seen[2] = {};
  std::thread first([&] { seen[0] = &Default::instance(); });
  std::thread second([&] { seen[1] = &Default::instance(); });
  first.join();
  second.join();
  EXPECT_EQ(seen[0], seen[1]);
}

TEST(Default, JsonValueConvertersAreMadePerCall) {
  auto first = registry().JsValueR();
  auto second = registry().JsValueR();
  // The wrappers differ but share one delegate, the single ValueBuilder. Both are held in
  // variables while compared, so one cannot take over the address of the other.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->delegateVisitor(), second->delegateVisitor());
  EXPECT_EQ(first->delegateVisitor(), vexon::ValueBuilder::instance());
  EXPECT_NE(registry().readwriter<std::string>(), registry().readwriter<std::string>());
}

TEST(Default, JsonValuesRoundTrip) {
  auto values = core::ReadWriter<vexon::ValuePtr>::join(registry().JsValueR(), registry().JsValueW());
  const vexon::ValuePtr value = vexon::Obj::apply(
      {{"s", vexon::Str::apply("x")}, {"l", vexon::Arr::apply({vexon::True::instance(), vexon::Num::apply(2.5)})}});
  // Members come out in the order they were given, "s" before "l".
  EXPECT_EQ(written<vexon::ValuePtr>(values, value), R"({"s":"x","l":[true,2.5]})");
  EXPECT_TRUE(*readFrom<vexon::ValuePtr>(values, value) == *value);
}

TEST(Default, ObjectReaderTakesOnlyObjects) {
  const auto object = vexon::Obj::apply({{"a", vexon::Num::apply(1)}});
  EXPECT_TRUE(*readFrom(registry().JsObjR(), object) == *object);
  // This refusal is an InvalidData failure of vexon that quotes the value, unlike the Abort
  // failures the plain readers raise below.
  EXPECT_EQ(failureText([] { readFrom(registry().JsObjR(), vexon::Arr::apply()); }),
            "vexon.Value$InvalidData: Expected vexon.Obj (data: [])");
}

TEST(Default, ReadersTakeTheirKindsAndRefuseOthers) {
  using vexon::Num;
  using vexon::Str;
  EXPECT_EQ(readFrom(registry().StringReader, Str::apply("t")), "t");
  EXPECT_EQ(readFrom(registry().BooleanReader, vexon::False::instance()), false);
  EXPECT_EQ(readFrom(registry().UnitReader, vexon::Null::instance()), Default::Unit{});
  EXPECT_EQ(readFrom(registry().DoubleReader, Num::apply(0.5)), 0.5);
  // Non-finite numbers have no JSON number form, so they are accepted as strings. Ordinary numeric
  // text is not: "1" is among the refusals below.
  EXPECT_TRUE(std::isinf(readFrom(registry().DoubleReader, Str::apply("-Infinity"))));
  EXPECT_EQ(readFrom(registry().IntReader, Num::apply(-7)), -7);
  // The lowest 16-bit value; the next line takes the highest 8-bit one, so both sit on the edge of
  // their range.
  EXPECT_EQ(readFrom(registry().ShortReader, Num::apply(-32768)), -32768);
  EXPECT_EQ(readFrom(registry().ByteReader, Num::apply(127)), 127);
  // The largest 64-bit integer has no exact double, so it must come as text to keep every digit.
  EXPECT_EQ(readFrom(registry().LongReader, Str::apply("9223372036854775807")), 9223372036854775807LL);
  // 1e300 is far above the largest float, and the reader answers infinity where the integer
  // readers would refuse an out-of-range number.
  EXPECT_EQ(readFrom(registry().FloatReader, Num::apply(1e300)), std::numeric_limits<float>::infinity());
  // Two UTF-8 bytes but a single UTF-16 unit, so the text counts as one char.
  EXPECT_EQ(readFrom(registry().CharReader, Str::apply("\xC3\xA9")), u'\u00e9');
  EXPECT_EQ(readFrom(registry().BigIntReader, Num::apply(42)).text, "42");
  EXPECT_EQ(readFrom(registry().BigDecimalReader, Num::apply(0.25)).text, "0.25");
  EXPECT_EQ(readFrom(registry().SymbolReader, Str::apply("sym")).name, "sym");

  // The numbers lie just outside each range: 2147483648 is 2^31, 128 is one above the 8-bit
  // maximum and 9223372036854775808 is 2^63. A fraction is refused as well, and "12x" fails as a
  // whole rather than being read as 12. Each read is wrapped in a function so that its failure
  // arises inside failureText.
  const std::pair<std::function<void()>, std::string> refusals[] = {
      {[] { readFrom(registry().StringReader, Num::apply(1)); }, "tressel.core.Abort: expected string got number"},
      {[] { readFrom(registry().IntReader, Num::apply(1.5)); },
       "tressel.core.Abort: expected 32-bit integer got number"},
      {[] { readFrom(registry().IntReader, Num::apply(2147483648.0)); },
       "tressel.core.Abort: expected 32-bit integer got number"},
      {[] { readFrom(registry().ByteReader, Num::apply(128)); },
       "tressel.core.Abort: expected 8-bit integer got number"},
      {[] { readFrom(registry().LongReader, Num::apply(9223372036854775808.0)); },
       "tressel.core.Abort: expected 64-bit integer got number"},
      {[] { readFrom(registry().LongReader, Str::apply("12x")); },
       "tressel.core.Abort: expected 64-bit integer got string"},
      {[] { readFrom(registry().BooleanReader, vexon::Arr::apply()); },
       "tressel.core.Abort: expected boolean got array"},
      {[] { readFrom(registry().UnitReader, vexon::Obj::apply({})); }, "tressel.core.Abort: expected unit got object"},
      {[] { readFrom(registry().CharReader, Str::apply("ab")); },
       "tressel.core.Abort: expected char got string of length 2"},
      {[] { readFrom(registry().DoubleReader, Str::apply("1")); }, "tressel.core.Abort: expected number got string"},
  };
  for (const auto& [read, failure] : refusals) EXPECT_EQ(failureText(read), failure);
}

TEST(Default, WritersWriteTheirTypes) {
  EXPECT_EQ(written(registry().StringWriter, std::string("a")), R"("a")");
  EXPECT_EQ(written(registry().UnitWriter, Default::Unit{}), "null");
  EXPECT_EQ(written(registry().BooleanWriter, true), "true");
  EXPECT_EQ(written(registry().DoubleWriter, 0.1), "0.1");
  EXPECT_EQ(written(registry().IntWriter, std::int32_t{-3}), "-3");
  EXPECT_EQ(written(registry().FloatWriter, 0.5f), "0.5");
  EXPECT_EQ(written(registry().ShortWriter, std::int16_t{12}), "12");
  EXPECT_EQ(written(registry().ByteWriter, std::int8_t{-1}), "-1");
  EXPECT_EQ(written(registry().CharWriter, u'\u00e9'), "\"\xC3\xA9\"");
  // Up to 2^53 a double holds every integer exactly, so the value is written as a number. One more
  // would be rounded by a reader that uses doubles, so the next line expects a string.
  EXPECT_EQ(written(registry().LongWriter, std::int64_t{1} << 53), "9007199254740992");
  EXPECT_EQ(written(registry().LongWriter, (std::int64_t{1} << 53) + 1), R"("9007199254740993")");
  // The first field fills the upper 64 bits, the first three groups, and the second fills the last
  // two groups.
  EXPECT_EQ(written(registry().UUIDWriter, Uuid{1, 2}), R"("00000000-0000-0001-0000-000000000002")");
  EXPECT_EQ(written(registry().BigIntWriter, BigInt::fromString("-10")), R"("-10")");
  // The trailing zero stays: the digits are written as given, not reduced to 1.5.
  EXPECT_EQ(written(registry().BigDecimalWriter, BigDecimal::fromString("1.50")), R"("1.50")");
  EXPECT_EQ(written(registry().SymbolWriter, Symbol{"s"}), R"("s")");
  EXPECT_EQ(written(registry().DurationWriter, Duration{Duration::Kind::kInf, {}}), R"("inf")");
}

TEST(Default, RegisteredReadWritersRoundTrip) {
  auto longs = registry().readwriter<std::int64_t>();
  // Small values and both extremes are used because a long may travel as a number or as a string;
  // the extremes would lose digits if they passed through a double.
  for (std::int64_t value : {std::int64_t{0}, std::int64_t{-5}, std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max()}) {
    // With a ValueBuilder as the visitor, write returns a value tree instead of text, and the tree
    // can be read back directly.
    const vexon::ValuePtr tree = longs->write(*vexon::ValueBuilder::instance(), value);
    EXPECT_EQ(readFrom<std::int64_t>(longs, tree), value);
  }
  auto uuids = registry().readwriter<Uuid>();
  // The halves differ and the second has its top bit set, so swapped halves or a signed conversion
  // would show.
  const Uuid uuid{0x0123456789abcdefULL, 0xfedcba9876543210ULL};
  const vexon::ValuePtr tree = uuids->write(*vexon::ValueBuilder::instance(), uuid);
  EXPECT_EQ(readFrom<Uuid>(uuids, tree), uuid);
}

}  // namespace
}  // namespace tressel
