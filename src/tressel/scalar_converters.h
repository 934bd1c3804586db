#pragma once
// Readers and writers of values that are one JSON primitive (not an array or
// an object), made from a few functions.

#include <functional>
#include <string>

#include "platform/failure.h"
#include "tressel/core/types.h"

namespace tressel {

/// The failure of a reader given a kind of value it does not take.
inline constexpr std::string_view kAbort = "tressel.core.Abort";

[[noreturn]] inline void refuseKind(const std::string& expected, std::string_view kind) {
  throw platform::Failure(kAbort, "expected " + expected + " got " + std::string(kind));
}

template <class T>
class ScalarReader final : public core::Reader<T> {
 public:
  /// What the reader takes; an empty function refuses that kind of value.
  struct Accepts {
    std::function<T()> null = {};
    std::function<T(bool)> boolean = {};
    std::function<T(double)> number = {};
    std::function<T(std::string_view)> string = {};
  };

  /// `expected` names the type in failures: "expected <expected> got <kind>".
  ScalarReader(std::string expected, Accepts accepts) : expected_(std::move(expected)), accepts_(std::move(accepts)) {}

  std::any visitNull(int) override { return take(accepts_.null, "null"); }
  std::any visitTrue(int) override { return take(accepts_.boolean, "boolean", true); }
  std::any visitFalse(int) override { return take(accepts_.boolean, "boolean", false); }
  std::any visitString(std::string_view text, int) override { return take(accepts_.string, "string", text); }
  std::any visitFloat64(double value, int) override { return take(accepts_.number, "number", value); }
  std::any visitInt32(std::int32_t value, int) override {
    return take(accepts_.number, "number", static_cast<double>(value));
  }
  std::unique_ptr<core::ArrVisitor> visitArray(int, int) override { refuseKind(expected_, "array"); }
  std::unique_ptr<core::ObjVisitor> visitObject(int, bool, int) override { refuseKind(expected_, "object"); }

 private:
  template <class Function, class... Args>
  std::any take(const Function& function, std::string_view kind, Args&&... args) const {
    if (!function) refuseKind(expected_, kind);
    return function(std::forward<Args>(args)...);
  }
  std::string expected_;
  Accepts accepts_;
};

template <class T>
class ScalarWriter final : public core::Writer<T> {
 public:
  using Write = std::function<std::any(core::Visitor&, const T&)>;
  explicit ScalarWriter(Write write) : write_(std::move(write)) {}
  std::any write(core::Visitor& out, const T& value) const override { return write_(out, value); }

 private:
  Write write_;
};

}  // namespace tressel
