#pragma once
// The bridge from the element visitors of the protocol to a typed visitor:
// a Capture walks every event on into a Visitor<R> and keeps the R answered
// for the last complete value, for its owner to take.

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "tressel/core/mapped_end.h"
#include "tressel/core/visitor.h"

namespace tressel::core {

template <class R>
requires(!std::is_void_v<R>) class Capture final : public Visitor<void> {
 public:
  explicit Capture(Visitor<R>& target) : target_(target) {}
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  void visitNull() override { answer_.emplace(target_.visitNull()); }
  void visitTrue() override { answer_.emplace(target_.visitTrue()); }
  void visitFalse() override { answer_.emplace(target_.visitFalse()); }
  void visitString(std::string_view text) override { answer_.emplace(target_.visitString(text)); }
  void visitFloat64(double value) override { answer_.emplace(target_.visitFloat64(value)); }
  void visitInt32(std::int32_t value) override { answer_.emplace(target_.visitInt32(value)); }
  std::unique_ptr<ArrVisitor<void>> visitArray(int length) override {
    return mapEnd<void>(target_.visitArray(length), [this](R end) { answer_.emplace(std::move(end)); });
  }
  std::unique_ptr<ObjVisitor<void>> visitObject(int length, bool jsonableKeys) override {
    return mapEnd<void>(target_.visitObject(length, jsonableKeys), [this](R end) { answer_.emplace(std::move(end)); });
  }

  bool hasAnswer() const { return answer_.has_value(); }
  /// Takes out the answer for the last complete value; fails when there is none.
  R take() {
    R answer = std::move(answer_).value();
    answer_.reset();
    return answer;
  }

 private:
  Visitor<R>& target_;
  std::optional<R> answer_;
};

/// Walks `walk` (a function of a Visitor<void>&) into `target` and gives its answer.
template <class R, class Walk>
R answerOf(Visitor<R>& target, Walk&& walk) {
  if constexpr (std::is_void_v<R>) {
    walk(static_cast<Visitor<void>&>(target));
  } else {
    Capture<R> capture(target);
    walk(static_cast<Visitor<void>&>(capture));
    return capture.take();
  }
}

}  // namespace tressel::core
