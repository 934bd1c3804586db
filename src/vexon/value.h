#pragma once
// The JSON document model: a value is an object, array, string, number, true,
// false or null. Values are built with the factories below and shared through
// ValuePtr; objects and arrays keep mutable containers, so a value may be
// extended in place. Numbers are always doubles.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "tressel/core/capture.h"
#include "tressel/core/linked_hash_map.h"
#include "tressel/core/visitor.h"

namespace vexon {

class Value;
using ValuePtr = std::shared_ptr<Value>;
using ObjMap = tressel::core::LinkedHashMap<std::string, ValuePtr>;

class Value : public std::enable_shared_from_this<Value> {
 public:
  class InvalidData;
  struct StringSelector;
  /// The closed set of kinds; each kind's class names its own as kKind.
  enum class Kind { kObj, kArr, kStr, kNum, kTrue, kFalse, kNull };

  virtual ~Value() = default;

  Kind kind() const { return kind_; }
  /// This value as a K (Obj, Arr, ...), or null when it is of another kind.
  template <class K>
  const K* as() const {
    return kind_ == K::kKind ? static_cast<const K*>(this) : nullptr;
  }

  /// The live element container of an array; appending to it changes the value.
  virtual std::vector<ValuePtr>& arr();
  /// The double of a number.
  virtual double num() const;
  /// The text of a string.
  virtual const std::string& str() const;

  /// JSON text: compact for indent -1, else `indent` spaces per level; with
  /// `escapeUnicode` every UTF-16 unit from U+0080 up becomes a \u escape.
  std::string render(int indent = -1, bool escapeUnicode = false) const;
  /// The compact JSON text.
  std::string toString() const { return render(); }
  /// Walks the value into `visitor`.
  void transform(tressel::core::Visitor<void>& visitor) const;
  /// Walks the value into `visitor` and gives its answer for the whole value.
  template <class R>
  requires(!std::is_void_v<R>) R transform(tressel::core::Visitor<R>& visitor)
  const {
    return tressel::core::answerOf(visitor, [this](tressel::core::Visitor<void>& events) { transform(events); });
  }

  /// "Obj", "Arr", "Str", "Num", "True", "False" or "Null".
  std::string_view kindName() const;
  /// Structural equality between values of the same kind; the singletons are
  /// equal only to themselves.
  virtual bool equals(const Value& other) const = 0;
  virtual std::size_t hashCode() const = 0;

 protected:
  explicit Value(Kind kind) : kind_(kind) {}
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

 private:
  const Kind kind_;
};

inline bool operator==(const Value& a, const Value& b) { return a.equals(b); }

/// A typed accessor asked for the wrong kind: "<msg> (data: <compact JSON>)".
class Value::InvalidData : public platform::Failure {
 public:
  InvalidData(ValuePtr data, std::string msg);
  const ValuePtr& data() const { return data_; }
  const std::string& msg() const { return msg_; }
  bool operator==(const InvalidData& other) const;

 private:
  ValuePtr data_;
  std::string msg_;
};

/// Selects the member of an object by its name.
struct Value::StringSelector {
  std::string key;
  /// The member under `key`; a no-such-element failure "key not found: <key>"
  /// when there is none, InvalidData when `value` is not an object.
  ValuePtr apply(const Value& value) const;
};

class Obj final : public Value {
  struct Token {};

 public:
  using Member = std::pair<std::string, ValuePtr>;

  /// An object of the members in the order given; a repeated name keeps its
  /// first position and takes its last value.
  static std::shared_ptr<Obj> apply(std::initializer_list<Member> members);
  static std::shared_ptr<Obj> apply(ObjMap value);

  static constexpr Kind kKind = Kind::kObj;
  Obj(Token, ObjMap value) : Value(kKind), value_(std::move(value)) {}
  ObjMap& value() { return value_; }
  const ObjMap& value() const { return value_; }

  bool equals(const Value& other) const override;
  std::size_t hashCode() const override;

 private:
  ObjMap value_;
};

class Arr final : public Value {
  struct Token {};

 public:
  /// An array of the values in order.
  static std::shared_ptr<Arr> apply(std::vector<ValuePtr> values = {});

  static constexpr Kind kKind = Kind::kArr;
  Arr(Token, std::vector<ValuePtr> value) : Value(kKind), value_(std::move(value)) {}
  std::vector<ValuePtr>& value() { return value_; }
  const std::vector<ValuePtr>& value() const { return value_; }

  std::vector<ValuePtr>& arr() override { return value_; }
  bool equals(const Value& other) const override;
  std::size_t hashCode() const override;

 private:
  std::vector<ValuePtr> value_;
};

class Str final : public Value {
  struct Token {};

 public:
  /// A string of the UTF-8 `value`.
  static std::shared_ptr<Str> apply(std::string value);

  static constexpr Kind kKind = Kind::kStr;
  Str(Token, std::string value) : Value(kKind), value_(std::move(value)) {}
  const std::string& value() const { return value_; }

  const std::string& str() const override { return value_; }
  bool equals(const Value& other) const override;
  std::size_t hashCode() const override;

 private:
  std::string value_;
};

class Num final : public Value {
  struct Token {};

 public:
  static std::shared_ptr<Num> apply(double value);

  static constexpr Kind kKind = Kind::kNum;
  Num(Token, double value) : Value(kKind), value_(value) {}
  double value() const { return value_; }

  double num() const override { return value_; }
  /// Numeric equality: NaN is unequal to itself, 0 equals -0.
  bool equals(const Value& other) const override;
  std::size_t hashCode() const override;

 private:
  double value_;
};

/// The common base of the two boolean singletons.
class Bool : public Value {
 public:
  bool equals(const Value& other) const override { return this == &other; }

 protected:
  using Value::Value;
};

class True final : public Bool {
  struct Token {};

 public:
  static constexpr Kind kKind = Kind::kTrue;
  static const std::shared_ptr<True>& instance();
  explicit True(Token) : Bool(kKind) {}
  std::size_t hashCode() const override;
};

class False final : public Bool {
  struct Token {};

 public:
  static constexpr Kind kKind = Kind::kFalse;
  static const std::shared_ptr<False>& instance();
  explicit False(Token) : Bool(kKind) {}
  std::size_t hashCode() const override;
};

class Null final : public Value {
  struct Token {};

 public:
  static constexpr Kind kKind = Kind::kNull;
  static const std::shared_ptr<Null>& instance();
  explicit Null(Token) : Value(kKind) {}
  bool equals(const Value& other) const override { return this == &other; }
  std::size_t hashCode() const override;
};

}  // namespace vexon
