#pragma once
// The JSON document model: a value is an object, array, string, number, true,
// false or null. Values are built with the factories below and shared through
// ValuePtr; objects and arrays keep mutable containers, so a value may be
// extended in place. Numbers are always doubles.

#include <any>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "tressel/core/linked_hash_map.h"

namespace tressel::core {
class Visitor;
}

namespace vexon {

class Value;
using ValuePtr = std::shared_ptr<Value>;
using ObjMap = tressel::core::LinkedHashMap<std::string, ValuePtr>;

class Value : public std::enable_shared_from_this<Value> {
 public:
  class InvalidData;
  struct StringSelector;

  virtual ~Value() = default;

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
  /// Walks the value into `visitor`; the result is the visitor's last answer.
  std::any transform(tressel::core::Visitor& visitor) const;

  /// "Obj", "Arr", "Str", "Num", "True", "False" or "Null".
  virtual std::string_view kindName() const = 0;
  /// Structural equality between values of the same kind; the singletons are
  /// equal only to themselves.
  virtual bool equals(const Value& other) const = 0;
  virtual std::size_t hashCode() const = 0;

 protected:
  Value() = default;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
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

  Obj(Token, ObjMap value) : value_(std::move(value)) {}
  ObjMap& value() { return value_; }
  const ObjMap& value() const { return value_; }

  std::string_view kindName() const override { return "Obj"; }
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

  Arr(Token, std::vector<ValuePtr> value) : value_(std::move(value)) {}
  std::vector<ValuePtr>& value() { return value_; }
  const std::vector<ValuePtr>& value() const { return value_; }

  std::vector<ValuePtr>& arr() override { return value_; }
  std::string_view kindName() const override { return "Arr"; }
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

  Str(Token, std::string value) : value_(std::move(value)) {}
  const std::string& value() const { return value_; }

  const std::string& str() const override { return value_; }
  std::string_view kindName() const override { return "Str"; }
  bool equals(const Value& other) const override;
  std::size_t hashCode() const override;

 private:
  std::string value_;
};

class Num final : public Value {
  struct Token {};

 public:
  static std::shared_ptr<Num> apply(double value);

  Num(Token, double value) : value_(value) {}
  double value() const { return value_; }

  double num() const override { return value_; }
  std::string_view kindName() const override { return "Num"; }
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
};

class True final : public Bool {
  struct Token {};

 public:
  static const std::shared_ptr<True>& instance();
  explicit True(Token) {}
  std::string_view kindName() const override { return "True"; }
  std::size_t hashCode() const override;
};

class False final : public Bool {
  struct Token {};

 public:
  static const std::shared_ptr<False>& instance();
  explicit False(Token) {}
  std::string_view kindName() const override { return "False"; }
  std::size_t hashCode() const override;
};

class Null final : public Value {
  struct Token {};

 public:
  static const std::shared_ptr<Null>& instance();
  explicit Null(Token) {}
  std::string_view kindName() const override { return "Null"; }
  bool equals(const Value& other) const override { return this == &other; }
  std::size_t hashCode() const override;
};

}  // namespace vexon
