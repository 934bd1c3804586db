#pragma once
// The value a successful parser hands to the next one: any copyable type
// with equality and a text form, or the unit value "()" for parsers that
// yield nothing.

#include <memory>
#include <string>
#include <typeinfo>

#include "platform/record_text.h"

namespace dirizada::core::shaded::quickfold {

class ParseValue {
 public:
  /// The unit value.
  ParseValue() = default;

  template <class T>
  static ParseValue of(T value) {
    ParseValue made;
    made.held_ = std::make_shared<const Held<T>>(std::move(value));
    return made;
  }

  bool isUnit() const { return !held_; }
  /// The held value when it is a T, otherwise null.
  template <class T>
  const T* get() const {
    if (!held_ || held_->type() != typeid(T)) return nullptr;
    return &static_cast<const Held<T>&>(*held_).value;
  }

  bool operator==(const ParseValue& other) const {
    if (!held_ || !other.held_) return !held_ && !other.held_;
    return held_->equals(*other.held_);
  }
  /// The held value's text form; "()" for the unit value.
  std::string toString() const { return held_ ? held_->toString() : "()"; }

 private:
  struct Holder {
    virtual ~Holder() = default;
    virtual const std::type_info& type() const = 0;
    virtual bool equals(const Holder& other) const = 0;
    virtual std::string toString() const = 0;
  };
  template <class T>
  struct Held final : Holder {
    explicit Held(T value) : value(std::move(value)) {}
    const std::type_info& type() const override { return typeid(T); }
    bool equals(const Holder& other) const override {
      return other.type() == typeid(T) && static_cast<const Held&>(other).value == value;
    }
    std::string toString() const override { return platform::textOf(value); }
    T value;
  };

  std::shared_ptr<const Holder> held_;
};

}  // namespace dirizada::core::shaded::quickfold
