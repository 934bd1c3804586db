/*
 * Turns visitor events into a value tree. Scalars become values at once, while each array or
 * object gets its own builder that gathers children until visitEnd. A builder wraps the
 * ValueBuilder in a Capture, which takes a child's events and yields the finished child in
 * visitValue. Nested containers therefore recurse through the same stateless ValueBuilder.
 */
#include "vexon/value_builder.h"

#include "tressel/core/capture.h"

namespace vexon {
namespace {

using tressel::core::Capture;

class ArrayBuilder final : public tressel::core::ArrVisitor<ValuePtr> {
 public:
  ArrayBuilder(ValueBuilder& builder, int length) : element_(builder) {
    // The length is only a hint: the vector still grows as needed. A negative one must be kept
    // out, because the cast would turn it into a huge size.
    if (length > 0) elements_.reserve(static_cast<std::size_t>(length));
  }
  tressel::core::Visitor<void>& subVisitor() override { return element_; }
  void visitValue() override { elements_.push_back(element_.take()); }
  ValuePtr visitEnd() override { return Arr::apply(std::move(elements_)); }

 private:
  Capture<ValuePtr> element_;
  std::vector<ValuePtr> elements_;
};

class ObjectBuilder final : public tressel::core::ObjVisitor<ValuePtr> {
 public:
  explicit ObjectBuilder(ValueBuilder& builder) : name_(builder), member_(builder) {}
  tressel::core::Visitor<void>& visitKey() override { return name_; }
  void visitKeyValue() override {
    const ValuePtr name = name_.take();
    const Str* text = name->as<Str>();
    // A string gives its raw text, because toString would put quotes into the key. Other kinds do
    // use toString, so true is named "true".
    key_ = text != nullptr ? text->value() : name->toString();
  }
  tressel::core::Visitor<void>& subVisitor() override { return member_; }
  // Moves the key out, so visitKeyValue must have set a new one before each member.
  void visitValue() override { members_.put(std::move(key_), member_.take()); }
  ValuePtr visitEnd() override { return Obj::apply(std::move(members_)); }

 private:
  Capture<ValuePtr> name_;
  Capture<ValuePtr> member_;
  std::string key_;
  ObjMap members_;
};

}  // namespace

const std::shared_ptr<ValueBuilder>& ValueBuilder::instance() {
  static const auto instance = std::make_shared<ValueBuilder>();
  return instance;
}

ValuePtr ValueBuilder::visitNull() { return Null::instance(); }
ValuePtr ValueBuilder::visitTrue() { return True::instance(); }
ValuePtr ValueBuilder::visitFalse() { return False::instance(); }
ValuePtr ValueBuilder::visitString(std::string_view text) { return Str::apply(std::string(text)); }
ValuePtr ValueBuilder::visitFloat64(double value) { return Num::apply(value); }
// A double holds every 32-bit integer exactly, so nothing is rounded.
ValuePtr ValueBuilder::visitInt32(std::int32_t value) { return Num::apply(value); }

std::unique_ptr<tressel::core::ArrVisitor<ValuePtr>> ValueBuilder::visitArray(int length) {
  return std::make_unique<ArrayBuilder>(*this, length);
}

std::unique_ptr<tressel::core::ObjVisitor<ValuePtr>> ValueBuilder::visitObject(int, bool) {
  return std::make_unique<ObjectBuilder>(*this);
}

}  // namespace vexon
