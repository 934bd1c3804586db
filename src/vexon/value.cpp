#include "vexon/value.h"

#include <functional>

#include "platform/hash.h"
#include "tressel/core/visitor.h"
#include "vexon/string_renderer.h"

namespace vexon {
namespace {

constexpr std::string_view kInvalidDataType = "vexon.Value$InvalidData";

std::any walk(const Value* value, tressel::core::Visitor& visitor);

std::any walkArray(const Arr& array, tressel::core::Visitor& visitor) {
  auto arrayVisitor = visitor.visitArray(static_cast<int>(array.value().size()), -1);
  for (const ValuePtr& element : array.value()) {
    arrayVisitor->visitValue(walk(element.get(), arrayVisitor->subVisitor()), -1);
  }
  return arrayVisitor->visitEnd(-1);
}

std::any walkObject(const Obj& object, tressel::core::Visitor& visitor) {
  auto objectVisitor = visitor.visitObject(object.value().size(), true, -1);
  for (const auto& [key, member] : object.value()) {
    tressel::core::Visitor& keyVisitor = objectVisitor->visitKey(-1);
    objectVisitor->visitKeyValue(keyVisitor.visitString(key, -1));
    objectVisitor->visitValue(walk(member.get(), objectVisitor->subVisitor()), -1);
  }
  return objectVisitor->visitEnd(-1);
}

// One dispatch for every kind; its depth is the nesting depth of the value.
std::any walk(const Value* value, tressel::core::Visitor& visitor) {
  if (value == Null::instance().get()) return visitor.visitNull(-1);
  if (value == True::instance().get()) return visitor.visitTrue(-1);
  if (value == False::instance().get()) return visitor.visitFalse(-1);
  if (auto* text = dynamic_cast<const Str*>(value)) return visitor.visitString(text->value(), -1);
  if (auto* number = dynamic_cast<const Num*>(value)) return visitor.visitFloat64(number->value(), -1);
  if (auto* array = dynamic_cast<const Arr*>(value)) return walkArray(*array, visitor);
  if (auto* object = dynamic_cast<const Obj*>(value)) return walkObject(*object, visitor);
  // Only an absent member or element gets here: the tree's invariant is broken.
  throw platform::Failure("scala.MatchError", "null");
}

template <class Kind>
const Kind* sameKind(const Value& other) {
  return dynamic_cast<const Kind*>(&other);
}

}  // namespace

std::vector<ValuePtr>& Value::arr() { throw InvalidData(shared_from_this(), "Expected vexon.Arr"); }

double Value::num() const {
  throw InvalidData(std::const_pointer_cast<Value>(shared_from_this()), "Expected vexon.Num");
}

const std::string& Value::str() const {
  throw InvalidData(std::const_pointer_cast<Value>(shared_from_this()), "Expected vexon.Str");
}

std::string Value::render(int indent, bool escapeUnicode) const {
  StringRenderer renderer(indent, escapeUnicode);
  transform(renderer);
  return renderer.text();
}

std::any Value::transform(tressel::core::Visitor& visitor) const { return walk(this, visitor); }

Value::InvalidData::InvalidData(ValuePtr data, std::string msg)
    : platform::Failure(kInvalidDataType, msg + " (data: " + data->toString() + ")"),
      data_(std::move(data)),
      msg_(std::move(msg)) {}

bool Value::InvalidData::operator==(const InvalidData& other) const {
  return *data_ == *other.data_ && msg_ == other.msg_;
}

ValuePtr Value::StringSelector::apply(const Value& value) const {
  auto* object = dynamic_cast<const Obj*>(&value);
  if (object == nullptr) {
    throw InvalidData(std::const_pointer_cast<Value>(value.shared_from_this()), "Expected vexon.Obj");
  }
  return object->value().apply(key);
}

std::shared_ptr<Obj> Obj::apply(std::initializer_list<Member> members) {
  ObjMap map;
  for (const auto& [key, member] : members) map.put(key, member);
  return apply(std::move(map));
}

std::shared_ptr<Obj> Obj::apply(ObjMap value) { return std::make_shared<Obj>(Token{}, std::move(value)); }

bool Obj::equals(const Value& other) const {
  auto* object = sameKind<Obj>(other);
  return object != nullptr && value_ == object->value_;
}

std::size_t Obj::hashCode() const { return platform::hashCombine(0x4f626a, value_.hashCode()); }

std::shared_ptr<Arr> Arr::apply(std::vector<ValuePtr> values) {
  return std::make_shared<Arr>(Token{}, std::move(values));
}

bool Arr::equals(const Value& other) const {
  auto* array = sameKind<Arr>(other);
  if (array == nullptr || array->value_.size() != value_.size()) return false;
  for (std::size_t i = 0; i < value_.size(); ++i) {
    if (!tressel::core::map_detail::deepEquals(value_[i], array->value_[i])) return false;
  }
  return true;
}

std::size_t Arr::hashCode() const {
  std::size_t h = 0x417272;
  for (const ValuePtr& element : value_) h = platform::hashCombine(h, element ? element->hashCode() : 0);
  return h;
}

std::shared_ptr<Str> Str::apply(std::string value) { return std::make_shared<Str>(Token{}, std::move(value)); }

bool Str::equals(const Value& other) const {
  auto* text = sameKind<Str>(other);
  return text != nullptr && value_ == text->value_;
}

std::size_t Str::hashCode() const { return platform::hashCombine(0x537472, std::hash<std::string>{}(value_)); }

std::shared_ptr<Num> Num::apply(double value) { return std::make_shared<Num>(Token{}, value); }

bool Num::equals(const Value& other) const {
  auto* number = sameKind<Num>(other);
  return number != nullptr && value_ == number->value_;
}

std::size_t Num::hashCode() const {
  // 0 and -0 are equal, so they must hash alike.
  return platform::hashCombine(0x4e756d, std::hash<double>{}(value_ == 0 ? 0.0 : value_));
}

const std::shared_ptr<True>& True::instance() {
  static const auto instance = std::make_shared<True>(Token{});
  return instance;
}

std::size_t True::hashCode() const { return 0x54727565; }

const std::shared_ptr<False>& False::instance() {
  static const auto instance = std::make_shared<False>(Token{});
  return instance;
}

std::size_t False::hashCode() const { return 0x46616c73; }

const std::shared_ptr<Null>& Null::instance() {
  static const auto instance = std::make_shared<Null>(Token{});
  return instance;
}

std::size_t Null::hashCode() const { return 0x4e756c6c; }

}  // namespace vexon
