#pragma once
// Readers and writers of values that are one JSON primitive (not an array or
// an object), made from a few functions.

#include <functional>
#include <string>

#include "tressel/core/types.h"
#include "tressel/refusing_reader.h"

namespace tressel {

template <class T>
class ScalarReader final : public RefusingReader<T> {
 public:
  /// What the reader takes; an empty function refuses that kind of value.
  struct Accepts {
    std::function<T()> null = {};
    std::function<T(bool)> boolean = {};
    std::function<T(double)> number = {};
    std::function<T(std::string_view)> string = {};
  };

  /// `expected` names the type in failures: "expected <expected> got <kind>".
  ScalarReader(std::string expected, Accepts accepts)
      : RefusingReader<T>(std::move(expected)), accepts_(std::move(accepts)) {}

  T visitNull() override { return take(accepts_.null, "null"); }
  T visitTrue() override { return take(accepts_.boolean, "boolean", true); }
  T visitFalse() override { return take(accepts_.boolean, "boolean", false); }
  T visitString(std::string_view text) override { return take(accepts_.string, "string", text); }
  T visitFloat64(double value) override { return take(accepts_.number, "number", value); }
  T visitInt32(std::int32_t value) override { return take(accepts_.number, "number", static_cast<double>(value)); }

 private:
  template <class Function, class... Args>
  T take(const Function& function, std::string_view kind, Args&&... args) const {
    if (!function) this->refuse(kind);
    return function(std::forward<Args>(args)...);
  }
  Accepts accepts_;
};

template <class T>
class ScalarWriter final : public core::Writer<T> {
 public:
  using Write = std::function<void(core::Visitor<void>&, const T&)>;
  explicit ScalarWriter(Write write) : write_(std::move(write)) {}

 private:
  void emit(core::Visitor<void>& events, const T& value) const override { write_(events, value); }
  Write write_;
};

}  // namespace tressel
