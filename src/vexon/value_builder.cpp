#include "vexon/value_builder.h"

namespace vexon {
namespace {

ValuePtr taken(std::any answer) { return std::any_cast<ValuePtr>(std::move(answer)); }

class ArrayBuilder final : public tressel::core::ArrVisitor {
 public:
  ArrayBuilder(ValueBuilder& builder, int length) : builder_(builder) {
    if (length > 0) elements_.reserve(static_cast<std::size_t>(length));
  }
  tressel::core::Visitor& subVisitor() override { return builder_; }
  void visitValue(std::any element, int) override { elements_.push_back(taken(std::move(element))); }
  std::any visitEnd(int) override { return ValuePtr(Arr::apply(std::move(elements_))); }

 private:
  ValueBuilder& builder_;
  std::vector<ValuePtr> elements_;
};

class ObjectBuilder final : public tressel::core::ObjVisitor {
 public:
  explicit ObjectBuilder(ValueBuilder& builder) : builder_(builder) {}
  tressel::core::Visitor& visitKey(int) override { return builder_; }
  void visitKeyValue(std::any key) override {
    const ValuePtr name = taken(std::move(key));
    auto* text = dynamic_cast<const Str*>(name.get());
    key_ = text != nullptr ? text->value() : name->toString();
  }
  tressel::core::Visitor& subVisitor() override { return builder_; }
  void visitValue(std::any value, int) override { members_.put(std::move(key_), taken(std::move(value))); }
  std::any visitEnd(int) override { return ValuePtr(Obj::apply(std::move(members_))); }

 private:
  ValueBuilder& builder_;
  std::string key_;
  ObjMap members_;
};

}  // namespace

const std::shared_ptr<ValueBuilder>& ValueBuilder::instance() {
  static const auto instance = std::make_shared<ValueBuilder>();
  return instance;
}

std::any ValueBuilder::visitNull(int) { return ValuePtr(Null::instance()); }
std::any ValueBuilder::visitTrue(int) { return ValuePtr(True::instance()); }
std::any ValueBuilder::visitFalse(int) { return ValuePtr(False::instance()); }
std::any ValueBuilder::visitString(std::string_view text, int) { return ValuePtr(Str::apply(std::string(text))); }
std::any ValueBuilder::visitFloat64(double value, int) { return ValuePtr(Num::apply(value)); }
std::any ValueBuilder::visitInt32(std::int32_t value, int) { return ValuePtr(Num::apply(value)); }

std::unique_ptr<tressel::core::ArrVisitor> ValueBuilder::visitArray(int length, int) {
  return std::make_unique<ArrayBuilder>(*this, length);
}

std::unique_ptr<tressel::core::ObjVisitor> ValueBuilder::visitObject(int, bool, int) {
  return std::make_unique<ObjectBuilder>(*this);
}

}  // namespace vexon
