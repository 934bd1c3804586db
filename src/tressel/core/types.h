#pragma once
// Readers and writers of typed values over the visitor protocol. A reader is
// a visitor that answers a T for the events of one value; a writer feeds the
// events of a T into any visitor; a read-writer is both. Formats of new types
// are composed from existing ones with join() and bimap().
//
// Readers carry no state of their own between events, so one instance may be
// shared by every caller.

#include <any>
#include <functional>
#include <memory>
#include <utility>

#include "tressel/core/visitor.h"

namespace tressel::core {

template <class T>
class Reader : public virtual Visitor {
 public:
  using Value = T;
  class Delegate;

  /// The T in the answer of a walk into this reader.
  static T take(std::any result) { return std::any_cast<T>(std::move(result)); }
};

template <class T>
class Writer {
 public:
  using Value = T;
  virtual ~Writer() = default;
  /// Feeds the events of `value` into `out` and gives its answer.
  virtual std::any write(Visitor& out, const T& value) const = 0;
};

namespace types_detail {

// Passes every event on to `delegate()`; the subclass may map the answers of
// the completed values (the top-level visits and the ends of containers).
class Forwarding : public virtual Visitor {
 public:
  std::any visitNull(int index) override { return mapResult(delegate().visitNull(index)); }
  std::any visitTrue(int index) override { return mapResult(delegate().visitTrue(index)); }
  std::any visitFalse(int index) override { return mapResult(delegate().visitFalse(index)); }
  std::any visitString(std::string_view text, int index) override {
    return mapResult(delegate().visitString(text, index));
  }
  std::any visitFloat64(double value, int index) override { return mapResult(delegate().visitFloat64(value, index)); }
  std::any visitInt32(std::int32_t value, int index) override { return mapResult(delegate().visitInt32(value, index)); }
  std::unique_ptr<ArrVisitor> visitArray(int length, int index) override;
  std::unique_ptr<ObjVisitor> visitObject(int length, bool jsonableKeys, int index) override;

  /// The answer of a completed value as this visitor gives it.
  virtual std::any mapResult(std::any result) const { return result; }

 protected:
  virtual Visitor& delegate() const = 0;
};

class MappedArray final : public ArrVisitor {
 public:
  MappedArray(std::unique_ptr<ArrVisitor> inner, const Forwarding& owner) : inner_(std::move(inner)), owner_(owner) {}
  Visitor& subVisitor() override { return inner_->subVisitor(); }
  void visitValue(std::any element, int index) override { inner_->visitValue(std::move(element), index); }
  std::any visitEnd(int index) override;

 private:
  std::unique_ptr<ArrVisitor> inner_;
  const Forwarding& owner_;
};

class MappedObject final : public ObjVisitor {
 public:
  MappedObject(std::unique_ptr<ObjVisitor> inner, const Forwarding& owner) : inner_(std::move(inner)), owner_(owner) {}
  Visitor& visitKey(int index) override { return inner_->visitKey(index); }
  void visitKeyValue(std::any key) override { inner_->visitKeyValue(std::move(key)); }
  Visitor& subVisitor() override { return inner_->subVisitor(); }
  void visitValue(std::any value, int index) override { inner_->visitValue(std::move(value), index); }
  std::any visitEnd(int index) override;

 private:
  std::unique_ptr<ObjVisitor> inner_;
  const Forwarding& owner_;
};

}  // namespace types_detail

template <class T>
class ReadWriter : public Reader<T>, public Writer<T>, public std::enable_shared_from_this<ReadWriter<T>> {
 public:
  class Joined;
  template <class V>
  class Mapped;

  /// One read-writer that reads with `reader` and writes with `writer`.
  static std::shared_ptr<ReadWriter<T>> join(std::shared_ptr<Reader<T>> reader,
                                             std::shared_ptr<const Writer<T>> writer) {
    return std::make_shared<Joined>(std::move(reader), std::move(writer));
  }

  /// A read-writer of V over this one: writing turns a V into a T with
  /// `toStored` and writes that; reading turns the T read into a V with
  /// `fromStored`. This read-writer is unchanged.
  template <class V>
  std::shared_ptr<ReadWriter<V>> bimap(std::function<T(const V&)> toStored, std::function<V(T)> fromStored) {
    return std::make_shared<Mapped<V>>(this->shared_from_this(), std::move(toStored), std::move(fromStored));
  }
};

/// A reader whose events all go to another visitor.
template <class T>
class Reader<T>::Delegate final : public Reader<T>, private types_detail::Forwarding {
 public:
  explicit Delegate(std::shared_ptr<Visitor> delegate) : delegate_(std::move(delegate)) {}
  const std::shared_ptr<Visitor>& delegateVisitor() const { return delegate_; }

 private:
  Visitor& delegate() const override { return *delegate_; }
  std::shared_ptr<Visitor> delegate_;
};

template <class T>
class ReadWriter<T>::Joined final : public ReadWriter<T>, private types_detail::Forwarding {
 public:
  Joined(std::shared_ptr<Reader<T>> reader, std::shared_ptr<const Writer<T>> writer)
      : reader_(std::move(reader)), writer_(std::move(writer)) {}

  const std::shared_ptr<Reader<T>>& reader() const { return reader_; }
  const std::shared_ptr<const Writer<T>>& writer() const { return writer_; }
  std::any write(Visitor& out, const T& value) const override { return writer_->write(out, value); }

 private:
  Visitor& delegate() const override { return *reader_; }
  std::shared_ptr<Reader<T>> reader_;
  std::shared_ptr<const Writer<T>> writer_;
};

template <class T>
template <class V>
class ReadWriter<T>::Mapped final : public ReadWriter<V>, private types_detail::Forwarding {
 public:
  Mapped(std::shared_ptr<ReadWriter<T>> source, std::function<T(const V&)> toStored, std::function<V(T)> fromStored)
      : source_(std::move(source)), toStored_(std::move(toStored)), fromStored_(std::move(fromStored)) {}

  const std::shared_ptr<ReadWriter<T>>& source() const { return source_; }
  std::any write(Visitor& out, const V& value) const override { return source_->write(out, toStored_(value)); }

 private:
  Visitor& delegate() const override { return *source_; }
  std::any mapResult(std::any result) const override { return fromStored_(Reader<T>::take(std::move(result))); }
  std::shared_ptr<ReadWriter<T>> source_;
  std::function<T(const V&)> toStored_;
  std::function<V(T)> fromStored_;
};

}  // namespace tressel::core
