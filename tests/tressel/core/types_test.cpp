/*
 * Checks how readers and writers are combined: joined into one ReadWriter, mapped to another type
 * with bimap, or wrapped in a Delegate. A small string reader and writer stand at the ends, and
 * vexon values are sent through them with transform, or text is rendered with write. The reader
 * counts its events, so a test can tell how often it was reached as well as what it answered.
 */
#include "tressel/core/types.h"

#include <gtest/gtest.h>

#include "vexon/string_renderer.h"
#include "vexon/value.h"
#include "vexon/value_builder.h"

namespace tressel::core {
namespace {

// A reader of the text of a JSON string, counting the events it receives. It
// answers an array with "array of <n>", n the number of elements.
class TextReader final : public Reader<std::string> {
 public:
  // An array adds one when it opens and nothing when it ends; its elements add their own events,
  // because the same reader reads them.
  int events = 0;
  std::string visitNull() override { return note("null"); }
  std::string visitTrue() override { return note("true"); }
  std::string visitFalse() override { return note("false"); }
  std::string visitString(std::string_view text) override { return note(std::string(text)); }
  std::string visitFloat64(double) override { return note("number"); }
  std::string visitInt32(std::int32_t) override { return note("int"); }
  std::unique_ptr<ArrVisitor<std::string>> visitArray(int) override {
    ++events;
    return std::make_unique<Counted>(*this);
  }
  // The tests send this reader no object, so reaching this is a mistake in the test and throws.
  std::unique_ptr<ObjVisitor<std::string>> visitObject(int, bool) override { throw std::logic_error("object"); }

 private:
  // Reads the elements through the enclosing reader, so the reader must outlive this visitor. The
  // elements' answers are taken and dropped; only their number reaches the final text.
  class Counted final : public ArrVisitor<std::string> {
   public:
    explicit Counted(TextReader& reader) : element_(reader) {}
    Visitor<void>& subVisitor() override { return element_; }
    void visitValue() override {
      element_.take();
      ++count_;
    }
    std::string visitEnd() override { return "array of " + std::to_string(count_); }

   private:
    Capture<std::string> element_;
    int count_ = 0;
  };

  std::string note(std::string text) {
    ++events;
    return text;
  }
};

class TextWriter final : public Writer<std::string> {
  void emit(Visitor<void>& out, const std::string& value) const override { out.visitString(value); }
};

struct Name {
  std::string text;
};

TEST(Types, JoinReadsWithTheReaderAndWritesWithTheWriter) {
  auto reader = std::make_shared<TextReader>();
  auto joined = ReadWriter<std::string>::join(reader, std::make_shared<TextWriter>());
  // The whole string arrives as one event, hence the count of 1 below.
  EXPECT_EQ(vexon::Str::apply("abc")->transform(*joined), "abc");
  EXPECT_EQ(reader->events, 1);

  vexon::StringRenderer renderer;
  joined->write(renderer, "q\"");
  EXPECT_EQ(renderer.text(), R"("q\"")");

  auto again = ReadWriter<std::string>::join(reader, std::make_shared<TextWriter>());
  // The reader is the same object both times, so the difference shows that join makes a new
  // ReadWriter per call.
  EXPECT_NE(joined, again);
}

TEST(Types, BimapConvertsBothWaysAndLeavesTheSourceAlone) {
  auto source = ReadWriter<std::string>::join(std::make_shared<TextReader>(), std::make_shared<TextWriter>());
  // Reading keeps what follows the first colon: in "name:y" it is at index 4, so the text from
  // index 5, "y", remains. Without a colon, npos + 1 wraps to 0 and the whole text is kept.
  auto names = source->bimap<Name>([](const Name& n) { return "name:" + n.text; },
                                   [](std::string s) { return Name{s.substr(s.find(':') + 1)}; });
  EXPECT_EQ(names->source(), source);

  vexon::StringRenderer renderer;
  names->write(renderer, Name{"x"});
  EXPECT_EQ(renderer.text(), R"("name:x")");
  EXPECT_EQ(vexon::Str::apply("name:y")->transform(*names).text, "y");
  // The source still reads its own type.
  EXPECT_EQ(vexon::Str::apply("name:y")->transform(*source), "name:y");
}

TEST(Types, BimapMapsTheResultOfAContainerAtItsEnd) {
  auto reader = std::make_shared<TextReader>();
  auto source = ReadWriter<std::string>::join(reader, std::make_shared<TextWriter>());
  auto sizes = source->bimap<std::size_t>([](const std::size_t& n) { return std::to_string(n); },
                                          [](std::string s) { return s.size(); });
  // The elements reach the source's reader unmapped; only the answer for the
  // whole array, "array of 2", is mapped.
  EXPECT_EQ(vexon::Arr::apply({vexon::Num::apply(1), vexon::Str::apply("long text")})->transform(*sizes), 10u);
  // One event for the array, one for the number and one for the string.
  EXPECT_EQ(reader->events, 3);
}

TEST(Types, DelegateForwardsEveryEvent) {
  auto builder = vexon::ValueBuilder::instance();
  Reader<vexon::ValuePtr>::Delegate reader(builder);
  EXPECT_EQ(reader.delegateVisitor(), builder);
  // An array inside an object makes the events pass through nested container visitors too, not
  // just the top-level one.
  const auto value = vexon::Obj::apply({{"a", vexon::Arr::apply({vexon::Num::apply(1), vexon::Null::instance()})}});
  EXPECT_TRUE(*value->transform(reader) == *value);
}

}  // namespace
}  // namespace tressel::core
