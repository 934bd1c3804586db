#include "vexon/value.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/failure_text.h"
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
    FAIL();
  } catch (const Value::InvalidData& error) {
    EXPECT_EQ(error.data(), data);
    EXPECT_EQ(error.msg(), "Expected vexon.Num");
    EXPECT_TRUE(error == Value::InvalidData(Str::apply("abc"), "Expected vexon.Num"));
    EXPECT_FALSE(error == Value::InvalidData(Str::apply("abc"), "Expected vexon.Arr"));
  }
}

TEST(Value, AccessorsOnTheMatchingKind) {
  EXPECT_EQ(Str::apply("t")->str(), "t");
  EXPECT_EQ(Num::apply(4.5)->num(), 4.5);
  auto array = Arr::apply({Num::apply(1)});
  array->arr().push_back(Str::apply("added"));
  EXPECT_EQ(array->toString(), R"([1,"added"])");
}

TEST(Value, StringSelector) {
  const auto object = Obj::apply({{"a", Num::apply(1)}});
  EXPECT_EQ(Value::StringSelector{"a"}.apply(*object)->num(), 1);
  EXPECT_EQ(failureText([&] { Value::StringSelector{"x"}.apply(*object); }),
            "java.util.NoSuchElementException: key not found: x");
  EXPECT_EQ(failureText([] { Value::StringSelector{"a"}.apply(*Num::apply(1)); }),
            "vexon.Value$InvalidData: Expected vexon.Obj (data: 1)");
}

TEST(Value, ObjectFactoryKeepsFirstPositionAndLastValueOfARepeatedName) {
  const auto object = Obj::apply({{"b", Num::apply(1)}, {"a", Num::apply(2)}, {"b", Num::apply(3)}});
  EXPECT_EQ(object->toString(), R"({"b":3,"a":2})");
  EXPECT_EQ(object->value().size(), 2);
}

TEST(Value, StringWithAQuoteIsEscaped) { EXPECT_EQ(Str::apply("say \"hi\"")->toString(), R"("say \"hi\"")"); }

TEST(Value, EqualityIsStructuralWithinAKind) {
  const auto ab = Obj::apply({{"a", Num::apply(1)}, {"b", Str::apply("x")}});
  const auto ba = Obj::apply({{"b", Str::apply("x")}, {"a", Num::apply(1)}});
  EXPECT_TRUE(*ab == *ba);
  EXPECT_EQ(ab->hashCode(), ba->hashCode());
  EXPECT_EQ(ab->toString(), R"({"a":1,"b":"x"})");
  EXPECT_EQ(ba->toString(), R"({"b":"x","a":1})");

  EXPECT_FALSE(*Num::apply(std::nan("")) == *Num::apply(std::nan("")));
  EXPECT_TRUE(*Num::apply(0.0) == *Num::apply(-0.0));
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
  const auto object = Obj::apply({{"a", nullptr}});
  EXPECT_EQ(failureText([&] { object->toString(); }), "scala.MatchError: null");
}

// Records the events of a walk, to check their order and arguments.
class EventLog final : public tressel::core::Visitor {
 public:
  std::string log;

  std::any visitNull(int index) override { return note("null", index); }
  std::any visitTrue(int index) override { return note("true", index); }
  std::any visitFalse(int index) override { return note("false", index); }
  std::any visitString(std::string_view text, int index) override { return note("str " + std::string(text), index); }
  std::any visitFloat64(double value, int index) override { return note("f64 " + std::to_string(value), index); }
  std::any visitInt32(std::int32_t value, int index) override { return note("i32 " + std::to_string(value), index); }
  std::unique_ptr<tressel::core::ArrVisitor> visitArray(int length, int index) override;
  std::unique_ptr<tressel::core::ObjVisitor> visitObject(int length, bool jsonableKeys, int index) override;

  std::any note(const std::string& event, int index) {
    log += event + "@" + std::to_string(index) + ";";
    return event;
  }
};

class ArrayLog final : public tressel::core::ArrVisitor {
 public:
  explicit ArrayLog(EventLog& log) : log_(log) {}
  tressel::core::Visitor& subVisitor() override { return log_; }
  void visitValue(std::any element, int index) override {
    log_.note("value(" + std::any_cast<std::string>(element) + ")", index);
  }
  std::any visitEnd(int index) override { return log_.note("end", index); }

 private:
  EventLog& log_;
};

class ObjectLog final : public tressel::core::ObjVisitor {
 public:
  explicit ObjectLog(EventLog& log) : log_(log) {}
  tressel::core::Visitor& visitKey(int index) override {
    log_.note("key", index);
    return log_;
  }
  void visitKeyValue(std::any key) override { log_.note("keyValue(" + std::any_cast<std::string>(key) + ")", -1); }
  tressel::core::Visitor& subVisitor() override { return log_; }
  void visitValue(std::any value, int index) override {
    log_.note("value(" + std::any_cast<std::string>(value) + ")", index);
  }
  std::any visitEnd(int index) override { return log_.note("end", index); }

 private:
  EventLog& log_;
};

std::unique_ptr<tressel::core::ArrVisitor> EventLog::visitArray(int length, int index) {
  note("arr " + std::to_string(length), index);
  return std::make_unique<ArrayLog>(*this);
}

std::unique_ptr<tressel::core::ObjVisitor> EventLog::visitObject(int length, bool jsonableKeys, int index) {
  note("obj " + std::to_string(length) + (jsonableKeys ? " jsonable" : ""), index);
  return std::make_unique<ObjectLog>(*this);
}

TEST(Value, TransformWalksInOrderHandingNumbersOverAsDoubles) {
  const auto value = Obj::apply({{"n", Num::apply(3)}, {"l", Arr::apply({False::instance(), Str::apply("s")})}});
  EventLog log;
  EXPECT_EQ(std::any_cast<std::string>(value->transform(log)), "end");
  EXPECT_EQ(log.log,
            "obj 2 jsonable@-1;key@-1;str n@-1;keyValue(str n)@-1;f64 3.000000@-1;value(f64 3.000000)@-1;"
            "key@-1;str l@-1;keyValue(str l)@-1;arr 2@-1;false@-1;value(false)@-1;str s@-1;value(str s)@-1;"
            "end@-1;value(end)@-1;end@-1;");
}

}  // namespace
}  // namespace vexon
