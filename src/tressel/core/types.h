#pragma once
// Readers and writers of typed values over the visitor protocol. A reader is
// a visitor that answers a T for the events of one value; a writer feeds the
// events of a T into any visitor; a read-writer is both. Formats of new types
// are composed from existing ones with join() and bimap().
//
// Readers carry no state of their own between events, so one instance may be
// shared by every caller.

#include <functional>
#include <memory>
#include <utility>

#include "tressel/core/capture.h"
#include "tressel/core/mapped_end.h"
#include "tressel/core/visitor.h"

namespace tressel::core {

template <class T>
class Reader : public Visitor<T> {
 public:
  using Value = T;
  class Delegate;
};

template <class T>
class Writer {
 public:
  using Value = T;
  virtual ~Writer() = default;

  /// Feeds the events of `value` into `out` and gives its answer.
  template <class R>
  R write(Visitor<R>& out, const T& value) const {
    return answerOf(out, [&](Visitor<void>& events) { emit(events, value); });
  }

 private:
  /// Feeds the events of `value` into `events`.
  virtual void emit(Visitor<void>& events, const T& value) const = 0;
};

namespace types_detail {

// A `Base` reader (of Base::Value) whose events all go on to `delegate()`, a
// visitor answering `From`; the answers of complete values (the visits of
// primitives and the ends of containers) come back through mapResult().
template <class Base, class From>
class Forwarding : public Base {
 public:
  using Value = typename Base::Value;

  Value visitNull() override { return mapResult(delegate().visitNull()); }
  Value visitTrue() override { return mapResult(delegate().visitTrue()); }
  Value visitFalse() override { return mapResult(delegate().visitFalse()); }
  Value visitString(std::string_view text) override { return mapResult(delegate().visitString(text)); }
  Value visitFloat64(double value) override { return mapResult(delegate().visitFloat64(value)); }
  Value visitInt32(std::int32_t value) override { return mapResult(delegate().visitInt32(value)); }
  std::unique_ptr<ArrVisitor<Value>> visitArray(int length) override {
    return mapEnd<Value>(delegate().visitArray(length), [this](From end) { return mapResult(std::move(end)); });
  }
  std::unique_ptr<ObjVisitor<Value>> visitObject(int length, bool jsonableKeys) override {
    return mapEnd<Value>(delegate().visitObject(length, jsonableKeys),
                         [this](From end) { return mapResult(std::move(end)); });
  }

 protected:
  virtual Visitor<From>& delegate() const = 0;
  /// The answer for a complete value as this reader gives it.
  virtual Value mapResult(From result) const = 0;
};

}  // namespace types_detail

template <class T>
class ReadWriter : public Reader<T>, public Writer<T>, public std::enable_shared_from_this<ReadWriter<T>> {
 public:
  using Value = T;
  class Joined;
  template <class V>
  class Mapped;

  /// One read-writer that reads with `reader` and writes with `writer`.
  static std::shared_ptr<Joined> join(std::shared_ptr<Reader<T>> reader, std::shared_ptr<const Writer<T>> writer) {
    return std::make_shared<Joined>(std::move(reader), std::move(writer));
  }

  /// A read-writer of V over this one: writing turns a V into a T with
  /// `toStored` and writes that; reading turns the T read into a V with
  /// `fromStored`. This read-writer is unchanged.
  template <class V>
  std::shared_ptr<Mapped<V>> bimap(std::function<T(const V&)> toStored, std::function<V(T)> fromStored) {
    return std::make_shared<Mapped<V>>(this->shared_from_this(), std::move(toStored), std::move(fromStored));
  }
};

/// A reader whose events all go to another visitor.
template <class T>
class Reader<T>::Delegate final : public types_detail::Forwarding<Reader<T>, T> {
 public:
  explicit Delegate(std::shared_ptr<Visitor<T>> delegate) : delegate_(std::move(delegate)) {}
  const std::shared_ptr<Visitor<T>>& delegateVisitor() const { return delegate_; }

 private:
  Visitor<T>& delegate() const override { return *delegate_; }
  T mapResult(T result) const override { return result; }
  std::shared_ptr<Visitor<T>> delegate_;
};

template <class T>
class ReadWriter<T>::Joined final : public types_detail::Forwarding<ReadWriter<T>, T> {
 public:
  Joined(std::shared_ptr<Reader<T>> reader, std::shared_ptr<const Writer<T>> writer)
      : reader_(std::move(reader)), writer_(std::move(writer)) {}

  const std::shared_ptr<Reader<T>>& reader() const { return reader_; }
  const std::shared_ptr<const Writer<T>>& writer() const { return writer_; }

 private:
  void emit(Visitor<void>& events, const T& value) const override { writer_->write(events, value); }
  Visitor<T>& delegate() const override { return *reader_; }
  T mapResult(T result) const override { return result; }
  std::shared_ptr<Reader<T>> reader_;
  std::shared_ptr<const Writer<T>> writer_;
};

template <class T>
template <class V>
class ReadWriter<T>::Mapped final : public types_detail::Forwarding<ReadWriter<V>, T> {
 public:
  Mapped(std::shared_ptr<ReadWriter<T>> source, std::function<T(const V&)> toStored, std::function<V(T)> fromStored)
      : source_(std::move(source)), toStored_(std::move(toStored)), fromStored_(std::move(fromStored)) {}

  const std::shared_ptr<ReadWriter<T>>& source() const { return source_; }

 private:
  void emit(Visitor<void>& events, const V& value) const override { source_->write(events, toStored_(value)); }
  Visitor<T>& delegate() const override { return *source_; }
  V mapResult(T result) const override { return fromStored_(std::move(result)); }
  std::shared_ptr<ReadWriter<T>> source_;
  std::function<T(const V&)> toStored_;
  std::function<V(T)> fromStored_;
};

}  // namespace tressel::core
