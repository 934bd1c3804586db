/*
 * Both directions use the same order of events. An array gets subVisitor() and then visitValue()
 * for each element; an object gets visitKey(), visitKeyValue(), subVisitor() and visitValue() for
 * each member; visitEnd() closes either. When reading, the visitor returned for one array or
 * object gathers the parts in core::Capture objects and builds the result in visitEnd(). When
 * writing, emit() walks the value and drives the visitor it is given.
 */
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

#include "tressel/core/capture.h"
#include "tressel/default.h"
#include "tressel/refusing_reader.h"
#include "vexon/value_builder.h"

namespace tressel {

template <class E>
class SeqReader final : public RefusingReader<std::vector<E>> {
 public:
  // The word goes into the failures of the inherited visits: a string here fails with "expected
  // array got string".
  explicit SeqReader(ReaderPtr<E> element) : RefusingReader<std::vector<E>>("array"), element_(std::move(element)) {}

  // Each array gets its own Elements, so values gathered for one array don't mix with those of
  // another read through the same reader. The announced length is ignored; the vector grows as
  // elements arrive.
  std::unique_ptr<core::ArrVisitor<std::vector<E>>> visitArray(int) override {
    return std::make_unique<Elements>(*element_);
  }

 private:
  class Elements final : public core::ArrVisitor<std::vector<E>> {
   public:
    explicit Elements(core::Reader<E>& element) : element_(element) {}
    core::Visitor<void>& subVisitor() override { return element_; }
    // One capture serves all the elements in turn, so its answer has to be collected here, before
    // the events of the next element reach it.
    void visitValue() override { values_.push_back(element_.take()); }
    // Moves the vector out, which leaves this visitor spent: it yields one result.
    std::vector<E> visitEnd() override { return std::move(values_); }

   private:
    core::Capture<E> element_;
    std::vector<E> values_;
  };

  ReaderPtr<E> element_;
};

template <class E>
class SeqWriter final : public core::Writer<std::vector<E>> {
 public:
  explicit SeqWriter(WriterPtr<E> element) : element_(std::move(element)) {}

 private:
  void emit(core::Visitor<void>& events, const std::vector<E>& values) const override {
    auto array = events.visitArray(static_cast<int>(values.size()));
    for (const E& value : values) {
      // subVisitor() is asked again for each element, since a receiver may choose its answer by
      // its current state, as the record reader below does.
      element_->write(array->subVisitor(), value);
      array->visitValue();
    }
    array->visitEnd();
  }

  WriterPtr<E> element_;
};

/// Reads an object whose members are named after the fields; members of other
/// names are skipped, and a missing one fails with "missing members: " and their names.
template <class R, class... Fields>
class RecordReader final : public RefusingReader<R> {
 public:
  // Besides the number of fields, this is the index that stands for "no such field" in Members, as
  // valid ones end at kArity - 1.
  static constexpr std::size_t kArity = sizeof...(Fields);
  using Names = std::array<std::string, kArity>;
  using Construct = std::function<R(Fields...)>;

  /// `construct` takes the fields in the order of `names`.
  RecordReader(Names names, std::tuple<ReaderPtr<Fields>...> readers, Construct construct)
      : RefusingReader<R>("dictionary"),
        names_(std::move(names)),
        readers_(std::move(readers)),
        construct_(std::move(construct)) {}

  // The index sequence lets the constructor of Members pair each field reader with the capture at
  // the same position.
  std::unique_ptr<core::ObjVisitor<R>> visitObject(int, bool) override {
    return std::make_unique<Members>(*this, std::make_index_sequence<kArity>());
  }

 private:
  class Members final : public core::ObjVisitor<R> {
   public:
    template <std::size_t... I>
    Members(const RecordReader& record, std::index_sequence<I...>)
        : record_(record),
          name_(*Default::instance().StringReader),
          unknown_(*vexon::ValueBuilder::instance()),
          fields_(*std::get<I>(record.readers_)...),
          fieldVisitors_{&std::get<I>(fields_)...} {}

    core::Visitor<void>& visitKey() override { return name_; }
    // Turns the finished key into a field index. With the names "id" and "tag", the key "tag" sets
    // field_ to 1, while "x" leaves it at 2, which is kArity.
    void visitKeyValue() override {
      const std::string name = name_.take();
      // Without this reset, the value of an unknown member would go to the field of the member
      // before it.
      field_ = kArity;
      for (std::size_t i = 0; i < kArity; ++i) {
        if (record_.names_[i] == name) field_ = i;
      }
    }
    // The value of an unknown member still needs a visitor to receive its events, however deeply
    // nested, so it is built as a generic value.
    core::Visitor<void>& subVisitor() override {
      if (field_ == kArity) return unknown_;
      return *fieldVisitors_[field_];
    }
    void visitValue() override {
      // The answer of a known field stays in its capture until visitEnd(), where hasAnswer() tells
      // whether the member came at all.
      if (field_ == kArity) unknown_.take();  // read and dropped
    }
    // Collects all the missing names before failing. If only "tag" of "id", "tag" and "note" was
    // read, the failure says "missing members: id, note". The construct function runs only once
    // every field has an answer.
    R visitEnd() override {
      std::string missing;
      forEachField([&](std::size_t i, const auto& field) {
        if (!field.hasAnswer()) missing += (missing.empty() ? "" : ", ") + record_.names_[i];
      });
      if (!missing.empty()) throw platform::Failure(kAbort, "missing members: " + missing);
      return std::apply([&](auto&... field) { return record_.construct_(field.take()...); }, fields_);
    }

   private:
    template <class Each>
    void forEachField(Each&& each) const {
      // A fold over the comma operator runs left to right, so i is the field's position in names_
      // and missing names are listed in that order.
      std::apply(
          [&](const auto&... field) {
            std::size_t i = 0;
            (each(i++, field), ...);
          },
          fields_);
    }

    // A reference, not a copy: the RecordReader must outlive the visitors it hands out.
    const RecordReader& record_;
    core::Capture<std::string> name_;
    core::Capture<vexon::ValuePtr> unknown_;
    std::tuple<core::Capture<Fields>...> fields_;
    // Points into fields_, so that a field can be picked by a run-time index, which a tuple
    // doesn't allow. It must be declared after fields_, and a Members object must stay where it
    // was built.
    std::array<core::Visitor<void>*, kArity> fieldVisitors_;
    std::size_t field_ = kArity;
  };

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

  // Names, writers and getters belong together by position. The compiler matches the types of
  // writers and getters, but nothing checks that a name stands at the right place.
  RecordWriter(Names names, std::tuple<WriterPtr<Fields>...> writers,
               std::tuple<std::function<Fields(const R&)>...> fields)
      : names_(std::move(names)), writers_(std::move(writers)), fields_(std::move(fields)) {}

 private:
  void emit(core::Visitor<void>& events, const R& record) const override {
    // No field is ever left out, so the member count is known before the first one is written.
    auto object = events.visitObject(static_cast<int>(kArity), true);
    writeMembers(*object, record, std::make_index_sequence<kArity>());
    object->visitEnd();
  }

  template <std::size_t... I>
  void writeMembers(core::ObjVisitor<void>& object, const R& record, std::index_sequence<I...>) const {
    (writeMember(object, names_[I], *std::get<I>(writers_), std::get<I>(fields_)(record)), ...);
  }

  template <class F>
  static void writeMember(core::ObjVisitor<void>& object, const std::string& name, const core::Writer<F>& writer,
                          const F& value) {
    // The key must be complete before subVisitor() is called: a receiver such as RecordReader
    // chooses the visitor for the value in visitKeyValue().
    object.visitKey().visitString(name);
    object.visitKeyValue();
    writer.write(object.subVisitor(), value);
    object.visitValue();
  }

  Names names_;
  std::tuple<WriterPtr<Fields>...> writers_;
  std::tuple<std::function<Fields(const R&)>...> fields_;
};

}  // namespace tressel
