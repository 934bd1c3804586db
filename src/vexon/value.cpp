/*
 * Feeds value trees to visitors and supplies their rendering, equality, hashing and factories.
 * Rendering and transforming both go through walk, which switches on the kind and, for arrays and
 * objects, recurses with the sub-visitor the container visitor hands out. The base-class accessors
 * throw InvalidData, and the kind that does hold such a value overrides the matching one.
 * InvalidData renders its data while it is being constructed, so raising it walks the tree as
 * well.
 */
#include "vexon/value.h"

#include <functional>

#include "platform/hash.h"
#include "tressel/core/visitor.h"
#include "vexon/string_renderer.h"

namespace vexon {
namespace {

// Type name under which the failure is reported; it comes first in the report, before the message
// and the data.
constexpr std::string_view kInvalidDataType = "vexon.Value$InvalidData";

using Events = tressel::core::Visitor<void>;

void walk(const Value* value, Events& visitor);

void walkArray(const Arr& array, Events& visitor) {
  auto arrayVisitor = visitor.visitArray(static_cast<int>(array.value().size()));
  for (const ValuePtr& element : array.value()) {
    // The sub-visitor is asked for anew before each element, and visitValue must follow the
    // element's own events. For [1,2] the order is subVisitor, 1, visitValue, subVisitor, 2,
    // visitValue, visitEnd.
    walk(element.get(), arrayVisitor->subVisitor());
    arrayVisitor->visitValue();
  }
  arrayVisitor->visitEnd();
}

void walkObject(const Obj& object, Events& visitor) {
  auto objectVisitor = visitor.visitObject(object.value().size(), true);
  for (const auto& [key, member] : object.value()) {
    // The name goes through its own visitor and is closed by visitKeyValue before the member
    // starts. A receiver such as ValueBuilder collects the name at that point, so the order can't
    // change.
    objectVisitor->visitKey().visitString(key);
    objectVisitor->visitKeyValue();
    walk(member.get(), objectVisitor->subVisitor());
    objectVisitor->visitValue();
  }
  objectVisitor->visitEnd();
}

// One dispatch for every kind; its depth is the nesting depth of the value.
void walk(const Value* value, Events& visitor) {
  // Only an absent member or element is null: the tree's invariant is broken.
  if (value == nullptr) throw platform::Failure("scala.MatchError", "null");
  switch (value->kind()) {
    case Value::Kind::kNull:
      return visitor.visitNull();
    case Value::Kind::kTrue:
      return visitor.visitTrue();
    case Value::Kind::kFalse:
      return visitor.visitFalse();
    case Value::Kind::kStr:
      return visitor.visitString(value->as<Str>()->value());
    case Value::Kind::kNum:
      return visitor.visitFloat64(value->as<Num>()->value());
    case Value::Kind::kArr:
      return walkArray(*value->as<Arr>(), visitor);
    case Value::Kind::kObj:
      return walkObject(*value->as<Obj>(), visitor);
  }
}

}  // namespace

// Reached only for kinds that don't override arr. shared_from_this needs a value owned by a
// shared_ptr, as the factories make it; on any other it throws std::bad_weak_ptr instead.
std::vector<ValuePtr>& Value::arr() { throw InvalidData(shared_from_this(), "Expected vexon.Arr"); }

double Value::num() const {
  // The failure keeps a ValuePtr to a non-const value, while this accessor is const, hence the
  // cast.
  throw InvalidData(std::const_pointer_cast<Value>(shared_from_this()), "Expected vexon.Num");
}

const std::string& Value::str() const {
  throw InvalidData(std::const_pointer_cast<Value>(shared_from_this()), "Expected vexon.Str");
}

std::string Value::render(int indent, bool escapeUnicode) const {
  StringRenderer renderer(indent, escapeUnicode);
  transform(renderer);
  // text() refers to a string inside the local renderer; returning by value copies it before the
  // renderer is destroyed.
  return renderer.text();
}

void Value::transform(tressel::core::Visitor<void>& visitor) const { walk(this, visitor); }

std::string_view Value::kindName() const {
  // In the order of Kind.
  constexpr std::string_view kNames[] = {"Obj", "Arr", "Str", "Num", "True", "False", "Null"};
  // The kind is used directly as an index, so a new Kind needs a name at the same position: kObj
  // is 0 and gives "Obj", kNull is 6 and gives "Null".
  return kNames[static_cast<std::size_t>(kind_)];
}

// The base is initialized first and reads both parameters, so they may be moved into the members
// only afterwards. data must not be null.
Value::InvalidData::InvalidData(ValuePtr data, std::string msg)
    : platform::Failure(kInvalidDataType, msg + " (data: " + data->toString() + ")"),
      data_(std::move(data)),
      msg_(std::move(msg)) {}

bool Value::InvalidData::operator==(const InvalidData& other) const {
  // Compares the data by structure, so failures about two separately built but equal values are
  // equal. Data holding NaN makes a failure unequal even to itself.
  return *data_ == *other.data_ && msg_ == other.msg_;
}

ValuePtr Value::StringSelector::apply(const Value& value) const {
  auto* object = value.as<Obj>();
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
  auto* object = other.as<Obj>();
  return object != nullptr && value_ == object->value_;
}

std::size_t Obj::hashCode() const { return platform::hashCombine(0x4f626a, value_.hashCode()); }

std::shared_ptr<Arr> Arr::apply(std::vector<ValuePtr> values) {
  return std::make_shared<Arr>(Token{}, std::move(values));
}

bool Arr::equals(const Value& other) const {
  auto* array = other.as<Arr>();
  if (array == nullptr || array->value_.size() != value_.size()) return false;
  for (std::size_t i = 0; i < value_.size(); ++i) {
    // A plain == on the shared pointers would compare addresses, and two separately built arrays
    // [1] would differ.
    if (!tressel::core::map_detail::deepEquals(value_[i], array->value_[i])) return false;
  }
  return true;
}

std::size_t Arr::hashCode() const {
  std::size_t h = 0x417272;
  // Elements are mixed in by position. A null element counts as 0 here, although walk throws on
  // one.
  for (const ValuePtr& element : value_) h = platform::hashCombine(h, element ? element->hashCode() : 0);
  return h;
}

std::shared_ptr<Str> Str::apply(std::string value) { return std::make_shared<Str>(Token{}, std::move(value)); }

bool Str::equals(const Value& other) const {
  auto* text = other.as<Str>();
  return text != nullptr && value_ == text->value_;
}

std::size_t Str::hashCode() const { return platform::hashCombine(0x537472, std::hash<std::string>{}(value_)); }

std::shared_ptr<Num> Num::apply(double value) { return std::make_shared<Num>(Token{}, value); }

bool Num::equals(const Value& other) const {
  auto* number = other.as<Num>();
  return number != nullptr && value_ == number->value_;
}

std::size_t Num::hashCode() const {
  // 0 and -0 are equal, so they must hash alike.
  return platform::hashCombine(0x4e756d, std::hash<double>{}(value_ == 0 ? 0.0 : value_));
}

const std::shared_ptr<True>& True::instance() {
  // Created on the first call, and thread-safe as a function-local static. Equality of the
  // singletons compares addresses, so the rest of the code must use this one object.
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
