#pragma once
// Readers and writers of sequences (JSON arrays) and of records (JSON objects
// with one member per field), built from the readers and writers of their
// elements and fields.

#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tressel/default.h"
#include "tressel/scalar_converters.h"
#include "vexon/value_builder.h"

namespace tressel {

template <class E>
class SeqReader final : public core::Reader<std::vector<E>> {
 public:
  explicit SeqReader(ReaderPtr<E> element) : element_(std::move(element)) {}

  std::any visitNull(int) override { refuseKind("array", "null"); }
  std::any visitTrue(int) override { refuseKind("array", "boolean"); }
  std::any visitFalse(int) override { refuseKind("array", "boolean"); }
  std::any visitString(std::string_view, int) override { refuseKind("array", "string"); }
  std::any visitFloat64(double, int) override { refuseKind("array", "number"); }
  std::any visitInt32(std::int32_t, int) override { refuseKind("array", "number"); }
  std::unique_ptr<core::ObjVisitor> visitObject(int, bool, int) override { refuseKind("array", "object"); }
  std::unique_ptr<core::ArrVisitor> visitArray(int, int) override { return std::make_unique<Elements>(*element_); }

 private:
  class Elements final : public core::ArrVisitor {
   public:
    explicit Elements(core::Reader<E>& element) : element_(element) {}
    core::Visitor& subVisitor() override { return element_; }
    void visitValue(std::any element, int) override { values_.push_back(core::Reader<E>::take(std::move(element))); }
    std::any visitEnd(int) override { return std::move(values_); }

   private:
    core::Reader<E>& element_;
    std::vector<E> values_;
  };

  ReaderPtr<E> element_;
};

template <class E>
class SeqWriter final : public core::Writer<std::vector<E>> {
 public:
  explicit SeqWriter(WriterPtr<E> element) : element_(std::move(element)) {}

  std::any write(core::Visitor& out, const std::vector<E>& values) const override {
    auto array = out.visitArray(static_cast<int>(values.size()), -1);
    for (const E& value : values) array->visitValue(element_->write(array->subVisitor(), value), -1);
    return array->visitEnd(-1);
  }

 private:
  WriterPtr<E> element_;
};

/// Reads an object whose members are named after the fields; members of other
/// names are skipped, and a missing one fails with "missing members: " and their names.
template <class R, class... Fields>
class RecordReader final : public core::Reader<R> {
 public:
  static constexpr std::size_t kArity = sizeof...(Fields);
  using Names = std::array<std::string, kArity>;
  using Construct = std::function<R(Fields...)>;

  /// `construct` takes the fields in the order of `names`.
  RecordReader(Names names, std::tuple<ReaderPtr<Fields>...> readers, Construct construct)
      : names_(std::move(names)), readers_(std::move(readers)), construct_(std::move(construct)) {}

  std::any visitNull(int) override { refuseKind("dictionary", "null"); }
  std::any visitTrue(int) override { refuseKind("dictionary", "boolean"); }
  std::any visitFalse(int) override { refuseKind("dictionary", "boolean"); }
  std::any visitString(std::string_view, int) override { refuseKind("dictionary", "string"); }
  std::any visitFloat64(double, int) override { refuseKind("dictionary", "number"); }
  std::any visitInt32(std::int32_t, int) override { refuseKind("dictionary", "number"); }
  std::unique_ptr<core::ArrVisitor> visitArray(int, int) override { refuseKind("dictionary", "array"); }
  std::unique_ptr<core::ObjVisitor> visitObject(int, bool, int) override { return std::make_unique<Members>(*this); }

 private:
  class Members final : public core::ObjVisitor {
   public:
    explicit Members(RecordReader& record) : record_(record) {}

    core::Visitor& visitKey(int) override { return *Default::instance().StringReader; }
    void visitKeyValue(std::any key) override {
      const auto name = core::Reader<std::string>::take(std::move(key));
      field_ = kArity;
      for (std::size_t i = 0; i < kArity; ++i) {
        if (record_.names_[i] == name) field_ = i;
      }
    }
    core::Visitor& subVisitor() override {
      if (field_ == kArity) return *vexon::ValueBuilder::instance();  // an unknown member, read and dropped
      return record_.fieldReader(field_, std::make_index_sequence<kArity>());
    }
    void visitValue(std::any value, int) override {
      if (field_ < kArity) values_[field_] = std::move(value);
    }
    std::any visitEnd(int) override {
      std::string missing;
      for (std::size_t i = 0; i < kArity; ++i) {
        if (!values_[i].has_value()) missing += (missing.empty() ? "" : ", ") + record_.names_[i];
      }
      if (!missing.empty()) throw platform::Failure(kAbort, "missing members: " + missing);
      return record_.build(values_, std::make_index_sequence<kArity>());
    }

   private:
    RecordReader& record_;
    std::size_t field_ = kArity;
    std::array<std::any, kArity> values_;
  };

  template <std::size_t... I>
  core::Visitor& fieldReader(std::size_t field, std::index_sequence<I...>) {
    core::Visitor* readers[] = {std::get<I>(readers_).get()...};
    return *readers[field];
  }

  template <std::size_t... I>
  R build(std::array<std::any, kArity>& values, std::index_sequence<I...>) const {
    return construct_(core::Reader<Fields>::take(std::move(values[I]))...);
  }

  Names names_;
  std::tuple<ReaderPtr<Fields>...> readers_;
  Construct construct_;
};

/// Writes an object with one member per field, in the order of the names.
template <class R, class... Fields>
class RecordWriter final : public core::Writer<R> {
 public:
  static constexpr std::size_t kArity = sizeof...(Fields);
  using Names = std::array<std::string, kArity>;

  RecordWriter(Names names, std::tuple<WriterPtr<Fields>...> writers,
               std::tuple<std::function<Fields(const R&)>...> fields)
      : names_(std::move(names)), writers_(std::move(writers)), fields_(std::move(fields)) {}

  std::any write(core::Visitor& out, const R& record) const override {
    auto object = out.visitObject(static_cast<int>(kArity), true, -1);
    writeMembers(*object, record, std::make_index_sequence<kArity>());
    return object->visitEnd(-1);
  }

 private:
  template <std::size_t... I>
  void writeMembers(core::ObjVisitor& object, const R& record, std::index_sequence<I...>) const {
    (writeMember(object, names_[I], *std::get<I>(writers_), std::get<I>(fields_)(record)), ...);
  }

  template <class F>
  static void writeMember(core::ObjVisitor& object, const std::string& name, const core::Writer<F>& writer,
                          const F& value) {
    object.visitKeyValue(object.visitKey(-1).visitString(name, -1));
    object.visitValue(writer.write(object.subVisitor(), value), -1);
  }

  Names names_;
  std::tuple<WriterPtr<Fields>...> writers_;
  std::tuple<std::function<Fields(const R&)>...> fields_;
};

}  // namespace tressel
