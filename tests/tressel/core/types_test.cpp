#include "tressel/core/types.h"

#include <gtest/gtest.h>

#include "vexon/string_renderer.h"
#include "vexon/value.h"
#include "vexon/value_builder.h"

namespace tressel::core {
namespace {

// A reader of the text of a JSON string, counting the events it receives.
class TextReader final : public Reader<std::string> {
 public:
  int events = 0;
  std::any visitNull(int) override { return note(std::string("null")); }
  std::any visitTrue(int) override { return note(std::string("true")); }
  std::any visitFalse(int) override { return note(std::string("false")); }
  std::any visitString(std::string_view text, int) override { return note(std::string(text)); }
  std::any visitFloat64(double, int) override { return note(std::string("number")); }
  std::any visitInt32(std::int32_t, int) override { return note(std::string("int")); }
  std::unique_ptr<ArrVisitor> visitArray(int length, int index) override {
    ++events;
    return vexon::ValueBuilder::instance()->visitArray(length, index);
  }
  std::unique_ptr<ObjVisitor> visitObject(int, bool, int) override { throw std::logic_error("object"); }

 private:
  std::any note(std::string text) {
    ++events;
    return text;
  }
};

class TextWriter final : public Writer<std::string> {
 public:
  std::any write(Visitor& out, const std::string& value) const override { return out.visitString(value, -1); }
};

struct Name {
  std::string text;
};

TEST(Types, JoinReadsWithTheReaderAndWritesWithTheWriter) {
  auto reader = std::make_shared<TextReader>();
  auto joined = ReadWriter<std::string>::join(reader, std::make_shared<TextWriter>());
  EXPECT_EQ(Reader<std::string>::take(vexon::Str::apply("abc")->transform(*joined)), "abc");
  EXPECT_EQ(reader->events, 1);

  vexon::StringRenderer renderer;
  joined->write(renderer, "q\"");
  EXPECT_EQ(renderer.text(), R"("q\"")");

  auto again = ReadWriter<std::string>::join(reader, std::make_shared<TextWriter>());
  EXPECT_NE(joined, again);
}

TEST(Types, BimapConvertsBothWaysAndLeavesTheSourceAlone) {
  auto source = ReadWriter<std::string>::join(std::make_shared<TextReader>(), std::make_shared<TextWriter>());
  auto names = source->bimap<Name>([](const Name& n) { return "name:" + n.text; },
                                   [](std::string s) { return Name{s.substr(s.find(':') + 1)}; });
  auto* mapped = dynamic_cast<ReadWriter<std::string>::Mapped<Name>*>(names.get());
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(mapped->source(), source);

  vexon::StringRenderer renderer;
  names->write(renderer, Name{"x"});
  EXPECT_EQ(renderer.text(), R"("name:x")");
  EXPECT_EQ(Reader<Name>::take(vexon::Str::apply("name:y")->transform(*names)).text, "y");
  // The source still reads its own type.
  EXPECT_EQ(Reader<std::string>::take(vexon::Str::apply("name:y")->transform(*source)), "name:y");
}

TEST(Types, BimapMapsTheResultOfAContainerAtItsEnd) {
  auto source = ReadWriter<std::string>::join(std::make_shared<TextReader>(), std::make_shared<TextWriter>());
  auto sizes = source->bimap<std::size_t>([](const std::size_t& n) { return std::to_string(n); },
                                          [](std::string s) { return s.size(); });
  // TextReader answers an array with the built value, which the mapping refuses
  // to take as a string: the mapping applies to the array's result only.
  EXPECT_THROW(vexon::Arr::apply({vexon::Num::apply(1)})->transform(*sizes), std::bad_any_cast);
}

TEST(Types, DelegateForwardsEveryEvent) {
  auto builder = vexon::ValueBuilder::instance();
  Reader<vexon::ValuePtr>::Delegate reader(builder);
  EXPECT_EQ(reader.delegateVisitor(), builder);
  const auto value = vexon::Obj::apply({{"a", vexon::Arr::apply({vexon::Num::apply(1), vexon::Null::instance()})}});
  EXPECT_TRUE(*Reader<vexon::ValuePtr>::take(value->transform(reader)) == *value);
}

}  // namespace
}  // namespace tressel::core
