#pragma once
// SharedValue: an immutable value held once behind a handle, so that a
// record holding it copies and destroys one pointer instead of the whole
// value. Meant for large fields that are rarely read, where the hop to
// another block costs less than carrying the value along with every copy.
// A value equal to the default takes no block at all.

#include <memory>
#include <utility>

namespace dirizada::util {

template <class T>
class SharedValue {
 public:
  /// The default value.
  SharedValue() = default;
  SharedValue(T value)  // NOLINT: stands for the value it holds
      : shared_(value == defaultValue() ? nullptr : std::make_shared<const T>(std::move(value))) {}

  const T& get() const { return shared_ ? *shared_ : defaultValue(); }
  bool operator==(const SharedValue& other) const { return shared_ == other.shared_ || get() == other.get(); }

 private:
  // Never destroyed: values held by other statics may be read during exit.
  static const T& defaultValue() {
    static const T* const value = new T();
    return *value;
  }

  std::shared_ptr<const T> shared_;
};

}  // namespace dirizada::util
