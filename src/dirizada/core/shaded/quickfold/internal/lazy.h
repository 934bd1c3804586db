#pragma once
// A message text produced on first use: recording what a parser expected
// costs a function, and the text is built only when a message is rendered.

#include <functional>
#include <mutex>
#include <string>

namespace dirizada::core::shaded::quickfold::internal {

class Lazy {
 public:
  explicit Lazy(std::function<std::string()> calc0) : calc0_(std::move(calc0)) {}
  Lazy(const Lazy&) = delete;
  Lazy& operator=(const Lazy&) = delete;

  /// The text, computed by the first call only (once across threads).
  const std::string& force() const {
    std::call_once(once_, [this] {
      text_ = calc0_();
      calc0_ = nullptr;
    });
    return text_;
  }

 private:
  mutable std::once_flag once_;
  mutable std::function<std::string()> calc0_;
  mutable std::string text_;
};

}  // namespace dirizada::core::shaded::quickfold::internal
