/*
 * Checks that a struct is read from and written to a JSON object by member name. The points
 * function builds the converter from one list of names plus a reader, a writer and a getter per
 * field. Writing must follow the order of that list, while reading takes members in any order,
 * skips unknown ones and refuses missing or mistyped ones.
 */
#include "tressel/records.h"

#include <gtest/gtest.h>

#include "support/failure_text.h"
#include "vexon/string_renderer.h"

namespace tressel {
namespace {

struct Point {
  std::int32_t x;
  std::vector<std::string> tags;
  bool operator==(const Point&) const = default;
};

using PointReader = RecordReader<Point, std::int32_t, std::vector<std::string>>;
using PointWriter = RecordWriter<Point, std::int32_t, std::vector<std::string>>;

// Position ties everything together: the names, the readers, the writers, the getters and the
// parameters of the constructing function must all list x first and tags second. A new converter
// is built on each call.
std::shared_ptr<core::ReadWriter<Point>> points() {
  const auto& registry = Default::instance();
  // Joined into one ReadWriter so that the same object can serve in both the reader and the writer
  // tuple.
  auto tags =
      core::ReadWriter<std::vector<std::string>>::join(std::make_shared<SeqReader<std::string>>(registry.StringReader),
                                                       std::make_shared<SeqWriter<std::string>>(registry.StringWriter));
  const PointReader::Names names{"x", "tags"};
  return core::ReadWriter<Point>::join(
      std::make_shared<PointReader>(names, std::tuple(registry.IntReader, tags),
                                    [](std::int32_t x, std::vector<std::string> t) {
                                      return Point{x, std::move(t)};
                                    }),
      std::make_shared<PointWriter>(
          names, std::tuple(registry.IntWriter, tags),
          std::tuple([](const Point& p) { return p.x; }, [](const Point& p) { return p.tags; })));
}

// The temporary converter lives until the end of the full expression, so it outlasts the
// transform.
Point read(const vexon::ValuePtr& value) { return value->transform(*points()); }

TEST(Records, WriteMembersInFieldOrder) {
  vexon::StringRenderer renderer;
  points()->write(renderer, Point{3, {"a", "b"}});
  EXPECT_EQ(renderer.text(), R"({"x":3,"tags":["a","b"]})");
}

TEST(Records, ReadMembersByNameInAnyOrderSkippingOthers) {
  using namespace vexon;
  // The unknown member comes first and holds nested containers, so skipping must consume a whole
  // subtree before tags is read.
  const auto value = Obj::apply({{"other", Obj::apply({{"deep", Arr::apply({Null::instance()})}})},
                                 {"tags", Arr::apply({Str::apply("t")})},
                                 {"x", Num::apply(-1)}});
  // The extra parentheses keep the macro from splitting the braces at their comma.
  EXPECT_EQ(read(value), (Point{-1, {"t"}}));
}

TEST(Records, RefuseWrongShapes) {
  using namespace vexon;
  // Missing members are reported together in field order. A wrong type deeper down fails with the
  // message of that field's or element's own reader.
  const std::pair<ValuePtr, std::string> cases[] = {
      {Obj::apply({}), "tressel.core.Abort: missing members: x, tags"},
      {Obj::apply({{"x", Num::apply(1)}, {"tags", Str::apply("t")}}), "tressel.core.Abort: expected array got string"},
      {Obj::apply({{"x", Num::apply(1)}, {"tags", Arr::apply({Num::apply(1)})}}),
       "tressel.core.Abort: expected string got number"},
      {Str::apply("p"), "tressel.core.Abort: expected dictionary got string"},
  };
  for (const auto& [value, failure] : cases) {
    EXPECT_EQ(testing_support::failureText([&] { read(value); }), failure) << value->toString();
  }
}

}  // namespace
}  // namespace tressel
