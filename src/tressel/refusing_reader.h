#pragma once
// The base of readers that take only some kinds of value, and the failure
// they raise for the other kinds.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/failure.h"
#include "tressel/core/types.h"

namespace tressel {

/// The failure of a reader given a kind of value it does not take.
inline constexpr std::string_view kAbort = "tressel.core.Abort";

[[noreturn]] inline void refuseKind(const std::string& expected, std::string_view kind) {
  throw platform::Failure(kAbort, "expected " + expected + " got " + std::string(kind));
}

/// A reader that refuses every kind of value whose visit it doesn't override,
/// with "expected <expected> got <kind>".
template <class T>
class RefusingReader : public core::Reader<T> {
 public:
  T visitNull() override { refuse("null"); }
  T visitTrue() override { refuse("boolean"); }
  T visitFalse() override { refuse("boolean"); }
  T visitString(std::string_view) override { refuse("string"); }
  T visitFloat64(double) override { refuse("number"); }
  T visitInt32(std::int32_t) override { refuse("number"); }
  std::unique_ptr<core::ArrVisitor<T>> visitArray(int) override { refuse("array"); }
  std::unique_ptr<core::ObjVisitor<T>> visitObject(int, bool) override { refuse("object"); }

 protected:
  /// `expected` names what the reader takes, in its failures.
  explicit RefusingReader(std::string expected) : expected_(std::move(expected)) {}
  [[noreturn]] void refuse(std::string_view kind) const { refuseKind(expected_, kind); }

 private:
  std::string expected_;
};

}  // namespace tressel
