/*
 * Checks the JSON value tree: typed access and its failures, lookup by name, equality and hashing,
 * and the walk that feeds a value to a visitor. Rendered text often serves as the probe, because
 * it shows content and member order at once. The last test replaces the renderer with visitors
 * that log each event, which fixes the order of calls that other visitors may rely on.
 */
#include "vexon/value.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/failure_text.h"
#include "tressel/core/capture.h"
#include "tressel/core/visitor.h"

namespace vexon {
namespace {

using testing_support::failureText;

TEST(Value, SingletonsRenderTheirWords) {
  EXPECT_EQ(Null::instance()->toString(), "null");
  EXPECT_EQ(True::instance()->toString(), "true");
  EXPECT_EQ(False::instance()->toString(), "false");
  EXPECT_EQ(Null::instance()->kindName(), "Null");
}

TEST(Value, TypedAccessorsFailWithTheExpectedKindAndTheData) {
  struct Case {
    const char* name;
    std::function<void()> access;
    std::string failure;
  };
  // Each row asks a value for a kind it isn't. The message names the kind that was wanted, not the
  // one found, and then shows the value itself as compact JSON.
  const Case cases[] = {
      {"num on a string", [] { Str::apply("abc")->num(); },
       R"(vexon.Value$InvalidData: Expected vexon.Num (data: "abc"))"},
      {"num on an array", [] { Arr::apply({Num::apply(1)})->num(); },
       "vexon.Value$InvalidData: Expected vexon.Num (data: [1])"},
      {"str on a number", [] { Num::apply(2.5)->str(); }, "vexon.Value$InvalidData: Expected vexon.Str (data: 2.5)"},
      {"arr on null", [] { Null::instance()->arr(); }, "vexon.Value$InvalidData: Expected vexon.Arr (data: null)"},
      {"arr on an object",
       [] {
         Obj::apply({{"k", True::instance()}})->arr();
       },
       R"(vexon.Value$InvalidData: Expected vexon.Arr (data: {"k":true}))"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureText(c.access), c.failure) << c.name;
}

TEST(Value, InvalidDataKeepsItsFields) {
  const ValuePtr data = Str::apply("abc");
  try {
    data->num();
    // Reached only if num() returns normally, so a missing exception can't pass as success.
    FAIL();
  } catch (const Value::InvalidData& error) {
    EXPECT_EQ(error.data(), data);
    EXPECT_EQ(error.msg(), "Expected vexon.Num");
    // The two errors hold separately built strings, so equality goes by the content of the data
    // and the message, not by identity.
    EXPECT_TRUE(error == Value::InvalidData(Str::apply("abc"), "Expected vexon.Num"));
    EXPECT_FALSE(error == Value::InvalidData(Str::apply("abc"), "Expected vexon.Arr"));
  }
}

TEST(Value, AccessorsOnTheMatchingKind) {
  EXPECT_EQ(Str::apply("t")->str(), "t");
  EXPECT_EQ(Num::apply(4.5)->num(), 4.5);
  auto array = Arr::apply({Num::apply(1)});
  // The accessor gives access to the array's own elements rather than a copy: the pushed string
  // shows up when the array is rendered.
  array->arr().push_back(Str::apply("added"));
  EXPECT_EQ(array->toString(), R"([1,"added"])");
}

TEST(Value, StringSelector) {
  const auto object = Obj::apply({{"a", Num::apply(1)}});
  EXPECT_EQ(Value::StringSelector{"a"}.apply(*object)->num(), 1);
  // A missing name and a value that isn't an object fail differently: the first reports the key,
  // the second reports the kind expected.
  EXPECT_EQ(failureText([&] { Value::StringSelector{"x"}.apply(*object); }),
            "java.util.NoSuchElementException: key not found: x");
  EXPECT_EQ(failureText([] { Value::StringSelector{"a"}.apply(*Num::apply(1)); }),
            "vexon.Value$InvalidData: Expected vexon.Obj (data: 1)");
}

TEST(Value, ObjectFactoryKeepsFirstPositionAndLastValueOfARepeatedName) {
  // The second "b" replaces the value 1 with 3 but keeps the place of the first, so "b" still
  // comes before "a" and the size is 2.
  const auto object = Obj::apply({{"b", Num::apply(1)}, {"a", Num::apply(2)}, {"b", Num::apply(3)}});
  EXPECT_EQ(object->toString(), R"({"b":3,"a":2})");
  EXPECT_EQ(object->value().size(), 2);
}

TEST(Value, StringWithAQuoteIsEscaped) { EXPECT_EQ(Str::apply("say \"hi\"")->toString(), R"("say \"hi\"")"); }

TEST(Value, EqualityIsStructuralWithinAKind) {
  // The same members in another order are equal and must hash alike, yet each object renders in
  // its own insertion order. Code that compares rendered text would therefore tell these two
  // apart.
  const auto ab = Obj::apply({{"a", Num::apply(1)}, {"b", Str::apply("x")}});
  const auto ba = Obj::apply({{"b", Str::apply("x")}, {"a", Num::apply(1)}});
  EXPECT_TRUE(*ab == *ba);
  EXPECT_EQ(ab->hashCode(), ba->hashCode());
  EXPECT_EQ(ab->toString(), R"({"a":1,"b":"x"})");
  EXPECT_EQ(ba->toString(), R"({"b":"x","a":1})");

  // Numbers compare as IEEE doubles do, so NaN is unequal even to another NaN.
  EXPECT_FALSE(*Num::apply(std::nan("")) == *Num::apply(std::nan("")));
  EXPECT_TRUE(*Num::apply(0.0) == *Num::apply(-0.0));
  // The two zeros differ in their sign bit but compare equal, so a hash taken straight from the
  // bits would break this.
  EXPECT_EQ(Num::apply(0.0)->hashCode(), Num::apply(-0.0)->hashCode());

  EXPECT_TRUE(*Arr::apply({Num::apply(1), Null::instance()}) == *Arr::apply({Num::apply(1), Null::instance()}));
  EXPECT_FALSE(*Arr::apply({Num::apply(1)}) == *Arr::apply({Num::apply(1), Num::apply(1)}));
  EXPECT_FALSE(*Arr::apply({Num::apply(1), Num::apply(2)}) == *Arr::apply({Num::apply(2), Num::apply(1)}));
  EXPECT_FALSE(*Str::apply("1") == *Num::apply(1));
  EXPECT_FALSE(*True::instance() == *False::instance());
  EXPECT_TRUE(*Null::instance() == *Null::instance());
  EXPECT_EQ(Arr::apply()->kindName(), "Arr");
}

TEST(Value, AbsentMemberBreaksTheWalkWithAMatchFailure) {
  // The object can be built around a null member; the failure comes only once a walk reaches it.
  const auto object = Obj::apply({{"a", nullptr}});
  EXPECT_EQ(failureText([&] { object->toString(); }), "scala.MatchError: null");
}

// Records the events of a walk, to check their order and what each complete
// value was answered with.
class EventLog final : public tressel::core::Visitor<std::string> {
 public:
  std::string log;

  std::string visitNull() override { return note("null"); }
  std::string visitTrue() override { return note("true"); }
  std::string visitFalse() override { return note("false"); }
  std::string visitString(std::string_view text) override { return note("str " + std::string(text)); }
  // std::to_string writes six decimals, which is why 3 appears as 3.000000 in the expected log.
  std::string visitFloat64(double value) override { return note("f64 " + std::to_string(value)); }
  std::string visitInt32(std::int32_t value) override { return note("i32 " + std::to_string(value)); }
  // Defined further down, because the bodies create the two logging classes, which in turn need
  // this class to be complete.
  std::unique_ptr<tressel::core::ArrVisitor<std::string>> visitArray(int length) override;
  std::unique_ptr<tressel::core::ObjVisitor<std::string>> visitObject(int length, bool jsonableKeys) override;

  // Records the event and also returns it, so the answer to a value can be seen again when its
  // container takes it.
  std::string note(const std::string& event) {
    log += event + ";";
    return event;
  }
};

// Elements are sent to element_, which passes them on to the log and keeps the answer until
// visitValue takes it. The log is held by reference and must outlive this object.
class ArrayLog final : public tressel::core::ArrVisitor<std::string> {
 public:
  explicit ArrayLog(EventLog& log) : log_(log), element_(log) {}
  tressel::core::Visitor<void>& subVisitor() override { return element_; }
  void visitValue() override { log_.note("value(" + element_.take() + ")"); }
  std::string visitEnd() override { return log_.note("end"); }

 private:
  EventLog& log_;
  tressel::core::Capture<std::string> element_;
};

// One capture serves both names and values. That works because visitKeyValue takes the name's
// answer before the value is sent, so a caller that skipped it would mix the two.
class ObjectLog final : public tressel::core::ObjVisitor<std::string> {
 public:
  explicit ObjectLog(EventLog& log) : log_(log), element_(log) {}
  tressel::core::Visitor<void>& visitKey() override {
    log_.note("key");
    return element_;
  }
  void visitKeyValue() override { log_.note("keyValue(" + element_.take() + ")"); }
  tressel::core::Visitor<void>& subVisitor() override { return element_; }
  void visitValue() override { log_.note("value(" + element_.take() + ")"); }
  // The answer of a whole container is "end", which its parent then logs as value(end).
  std::string visitEnd() override { return log_.note("end"); }

 private:
  EventLog& log_;
  tressel::core::Capture<std::string> element_;
};

std::unique_ptr<tressel::core::ArrVisitor<std::string>> EventLog::visitArray(int length) {
  note("arr " + std::to_string(length));
  // Each container gets its own visitor and capture while sharing the one log, so elements of a
  // nested array can't overwrite what the outer object is waiting for.
  return std::make_unique<ArrayLog>(*this);
}

std::unique_ptr<tressel::core::ObjVisitor<std::string>> EventLog::visitObject(int length, bool jsonableKeys) {
  note("obj " + std::to_string(length) + (jsonableKeys ? " jsonable" : ""));
  return std::make_unique<ObjectLog>(*this);
}

TEST(Value, TransformWalksInOrderHandingNumbersOverAsDoubles) {
  const auto value = Obj::apply({{"n", Num::apply(3)}, {"l", Arr::apply({False::instance(), Str::apply("s")})}});
  EventLog log;
  // The number 3 arrives as a double although it is whole; choosing an integer form is left to the
  // visitor. The result of the walk is the answer of the outermost visitEnd.
  EXPECT_EQ(value->transform(log), "end");
  EXPECT_EQ(log.log,
            "obj 2 jsonable;key;str n;keyValue(str n);f64 3.000000;value(f64 3.000000);"
            "key;str l;keyValue(str l);arr 2;false;value(false);str s;value(str s);"
            "end;value(end);end;");
}

}  // namespace
}  // namespace vexon
