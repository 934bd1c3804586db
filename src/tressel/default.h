#pragma once
// The registry of prebuilt readers and writers of the standard value types,
// and the converters of JSON values, from which JSON formats are composed
// with ReadWriter::join and bimap. The named instances are made once, on
// first use, and shared; the converters of JSON values are made per call.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "tressel/core/types.h"
#include "tressel/std_types.h"
#include "vexon/value.h"

namespace tressel {

template <class T>
using ReaderPtr = std::shared_ptr<core::Reader<T>>;
template <class T>
using WriterPtr = std::shared_ptr<const core::Writer<T>>;

class Default {
 public:
  using Unit = std::monostate;

  /// The one registry, made on first use.
  static const Default& instance();

  // Readers.
  ReaderPtr<Unit> UnitReader;
  ReaderPtr<bool> BooleanReader;
  ReaderPtr<double> DoubleReader;
  ReaderPtr<std::int32_t> IntReader;
  ReaderPtr<float> FloatReader;
  ReaderPtr<std::int16_t> ShortReader;
  ReaderPtr<std::int8_t> ByteReader;
  ReaderPtr<std::string> StringReader;
  ReaderPtr<char16_t> CharReader;
  ReaderPtr<Uuid> UUIDReader;
  ReaderPtr<std::int64_t> LongReader;
  ReaderPtr<BigInt> BigIntReader;
  ReaderPtr<BigDecimal> BigDecimalReader;
  ReaderPtr<Symbol> SymbolReader;
  ReaderPtr<Duration> DurationReader;
  ReaderPtr<Duration> InfiniteDurationReader;  // the same instance as DurationReader
  ReaderPtr<Duration> FiniteDurationReader;    // the same instance as DurationReader

  // Writers.
  WriterPtr<std::string> StringWriter;
  WriterPtr<Unit> UnitWriter;
  WriterPtr<double> DoubleWriter;
  WriterPtr<std::int32_t> IntWriter;
  WriterPtr<float> FloatWriter;
  WriterPtr<std::int16_t> ShortWriter;
  WriterPtr<std::int8_t> ByteWriter;
  WriterPtr<bool> BooleanWriter;
  WriterPtr<char16_t> CharWriter;
  WriterPtr<Uuid> UUIDWriter;
  WriterPtr<std::int64_t> LongWriter;
  WriterPtr<BigInt> BigIntWriter;
  WriterPtr<BigDecimal> BigDecimalWriter;
  WriterPtr<Symbol> SymbolWriter;
  WriterPtr<Duration> DurationWriter;
  WriterPtr<Duration> InfiniteDurationWriter;  // the same instance as DurationWriter
  WriterPtr<Duration> FiniteDurationWriter;    // the same instance as DurationWriter

  /// A new reader of any JSON value, delegating to the shared value builder.
  std::shared_ptr<core::Reader<vexon::ValuePtr>::Delegate> JsValueR() const;
  /// A new writer of any JSON value: walks the value into the visitor.
  WriterPtr<vexon::ValuePtr> JsValueW() const;
  /// A new reader of JSON objects; any other value fails with InvalidData.
  ReaderPtr<std::shared_ptr<vexon::Obj>> JsObjR() const;

  /// join() of the registered reader and writer of T.
  template <class T>
  std::shared_ptr<core::ReadWriter<T>> readwriter() const {
    return core::ReadWriter<T>::join(readerOf<T>(), writerOf<T>());
  }

 private:
  Default();

  template <class T>
  ReaderPtr<T> readerOf() const;
  template <class T>
  WriterPtr<T> writerOf() const;
};

#define TRESSEL_REGISTERED(Type, reader, writer)           \
  template <>                                              \
  inline ReaderPtr<Type> Default::readerOf<Type>() const { \
    return reader;                                         \
  }                                                        \
  template <>                                              \
  inline WriterPtr<Type> Default::writerOf<Type>() const { \
    return writer;                                         \
  }

TRESSEL_REGISTERED(Default::Unit, UnitReader, UnitWriter)
TRESSEL_REGISTERED(bool, BooleanReader, BooleanWriter)
TRESSEL_REGISTERED(double, DoubleReader, DoubleWriter)
TRESSEL_REGISTERED(std::int32_t, IntReader, IntWriter)
TRESSEL_REGISTERED(float, FloatReader, FloatWriter)
TRESSEL_REGISTERED(std::int16_t, ShortReader, ShortWriter)
TRESSEL_REGISTERED(std::int8_t, ByteReader, ByteWriter)
TRESSEL_REGISTERED(std::string, StringReader, StringWriter)
TRESSEL_REGISTERED(char16_t, CharReader, CharWriter)
TRESSEL_REGISTERED(Uuid, UUIDReader, UUIDWriter)
TRESSEL_REGISTERED(std::int64_t, LongReader, LongWriter)
TRESSEL_REGISTERED(BigInt, BigIntReader, BigIntWriter)
TRESSEL_REGISTERED(BigDecimal, BigDecimalReader, BigDecimalWriter)
TRESSEL_REGISTERED(Symbol, SymbolReader, SymbolWriter)
TRESSEL_REGISTERED(Duration, DurationReader, DurationWriter)

#undef TRESSEL_REGISTERED

}  // namespace tressel
