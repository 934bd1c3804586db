/*
 * Builds the shared set of scalar readers and writers and makes the converters for whole JSON
 * values. A scalar reader is put together from small functions, one per kind of event it takes,
 * and a scalar writer from one function that sends a single event. The helpers here hold the
 * conversions with edge cases: integer ranges, integers too large for a double, special
 * floating-point names and single characters; input they can't convert goes to refuseKind(). JSON
 * values take another path: reading runs through the shared value builder, and writing lets the
 * value walk itself into the visitor.
 */
#include "tressel/default.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/numeric.h"
#include "platform/text.h"
#include "tressel/scalar_converters.h"
#include "vexon/value_builder.h"

namespace tressel {
namespace {

using Events = core::Visitor<void>;

// T has to be named by the caller, as in reader<bool>(...): it can't be deduced from a nested
// type. This lets a braced list with only the needed functions initialise the Accepts argument.
template <class T>
ReaderPtr<T> reader(std::string expected, typename ScalarReader<T>::Accepts accepts) {
  return std::make_shared<ScalarReader<T>>(std::move(expected), std::move(accepts));
}

template <class T>
WriterPtr<T> writer(typename ScalarWriter<T>::Write write) {
  return std::make_shared<ScalarWriter<T>>(std::move(write));
}

// A number that is exactly an integer of the type, or a failure naming it.
template <class Int>
Int exactInteger(double d, std::string_view name) {
  // The lower bound is a negated power of two, which a double holds exactly. The 64-bit maximum is
  // not: 2^63 - 1 would round up to 2^63. The upper bound is therefore derived from the lower one
  // and compared with a strict less-than.
  constexpr double kLow = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double kHigh = -kLow;  // 2^(bits-1), the first value out of range
  // Written as a negated range test so that NaN, for which each comparison is false, is refused
  // too. The test must precede the cast, since casting an out-of-range double is undefined. For 8
  // bits, 127.0 passes, while 128.0 fails the range and 1.5 fails the trunc comparison.
  if (!(d >= kLow && d < kHigh) || std::trunc(d) != d) {
    refuseKind(std::string(name), "number");
  }
  return static_cast<Int>(d);
}

// Matches these three spellings exactly, case included; ordinary numeric text such as "1.5" is
// refused, so a quoted number isn't read as a double or float.
double specialNumber(std::string_view text) {
  if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<double>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  refuseKind("number", "string");
}

// Written as a number while a double holds it exactly, else as its decimal text.
void writeLong(Events& out, std::int64_t value) {
  // Up to 2^53 in magnitude, each integer has its own double. 9007199254740992 is therefore sent
  // as a number, but 9007199254740993 would round to its neighbour and goes out as text.
  // LongReader takes both forms, so either one reads back.
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  if (value >= -kExact && value <= kExact) {
    out.visitFloat64(static_cast<double>(value));
  } else {
    out.visitString(std::to_string(value));
  }
}

std::int64_t longFromText(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so comparing the end pointer is what
  // refuses "12a". A leading plus sign or space is refused as well, and a value beyond 64 bits
  // arrives as an error code.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    refuseKind("64-bit integer", "string");
  }
  return value;
}

// The length is counted in UTF-16 units, not bytes: a two-byte "é" is one unit and passes, while a
// character beyond U+FFFF is a surrogate pair and is refused with length 2, as empty text is with
// length 0.
char16_t charFromText(std::string_view text) {
  const std::u16string units = platform::toUtf16(text);
  if (units.size() != 1) refuseKind("char", "string of length " + std::to_string(units.size()));
  return units[0];
}

// NaN and the infinities have no decimal form, so they are refused before the text is made.
std::string decimalText(double d) {
  if (!std::isfinite(d)) refuseKind("decimal", "number");
  return vexon::Num::apply(d)->toString();
}

// Reached through Writer::write(), which supplies the event visitor. The pointer is dereferenced
// unchecked, so callers must pass a non-null value.
class ValueWriter final : public core::Writer<vexon::ValuePtr> {
  void emit(Events& events, const vexon::ValuePtr& value) const override { value->transform(events); }
};

// Takes every event to the value builder and accepts only an object as the result.
class ObjectReader final
    : public core::types_detail::Forwarding<core::Reader<std::shared_ptr<vexon::Obj>>, vexon::ValuePtr> {
  core::Visitor<vexon::ValuePtr>& delegate() const override { return *vexon::ValueBuilder::instance(); }
  // Runs for each complete value, primitives included. A number is thus refused at its own visit,
  // but an array is walked to its end before it fails.
  std::shared_ptr<vexon::Obj> mapResult(vexon::ValuePtr value) const override {
    // This check is what makes the unchecked static cast below valid; the failure carries the
    // value that was built instead.
    if (value->as<vexon::Obj>() == nullptr) throw vexon::Value::InvalidData(value, "Expected vexon.Obj");
    return std::static_pointer_cast<vexon::Obj>(std::move(value));
  }
};

}  // namespace

// The language runs a local static's initialisation once, even when several threads make the first
// call together.
const Default& Default::instance() {
  static const Default registry;
  return registry;
}

// Members are initialised in the order the class declares them, not the order written here. The
// two duration aliases copy DurationReader and DurationWriter, so those must stay declared before
// them. BigIntReader routes numbers through a 64-bit integer, so larger integers have to arrive as
// text, the form BigIntWriter always uses.
Default::Default()
    : UnitReader(reader<Unit>("unit", {.null = [] { return Unit{}; }})),
      BooleanReader(reader<bool>("boolean", {.boolean = [](bool b) { return b; }})),
      DoubleReader(reader<double>("number", {.number = [](double d) { return d; }, .string = specialNumber})),
      IntReader(reader<std::int32_t>(
          "32-bit integer", {.number = [](double d) { return exactInteger<std::int32_t>(d, "32-bit integer"); }})),
      FloatReader(
          reader<float>("number", {.number = platform::narrowToFloat,
                                   .string = [](std::string_view t) { return static_cast<float>(specialNumber(t)); }})),
      ShortReader(reader<std::int16_t>(
          "16-bit integer", {.number = [](double d) { return exactInteger<std::int16_t>(d, "16-bit integer"); }})),
      ByteReader(reader<std::int8_t>(
          "8-bit integer", {.number = [](double d) { return exactInteger<std::int8_t>(d, "8-bit integer"); }})),
      StringReader(reader<std::string>("string", {.string = [](std::string_view t) { return std::string(t); }})),
      CharReader(reader<char16_t>("char", {.string = charFromText})),
      UUIDReader(reader<Uuid>("UUID", {.string = Uuid::fromString})),
      LongReader(reader<std::int64_t>(
          "64-bit integer", {.number = [](double d) { return exactInteger<std::int64_t>(d, "64-bit integer"); },
                             .string = longFromText})),
      BigIntReader(reader<BigInt>(
          "integer",
          {.number = [](double d) { return BigInt{std::to_string(exactInteger<std::int64_t>(d, "integer"))}; },
           .string = BigInt::fromString})),
      BigDecimalReader(
          reader<BigDecimal>("decimal", {.number = [](double d) { return BigDecimal::fromString(decimalText(d)); },
                                         .string = BigDecimal::fromString})),
      SymbolReader(reader<Symbol>("symbol", {.string = [](std::string_view t) { return Symbol{std::string(t)}; }})),
      DurationReader(reader<Duration>("duration", {.string = Duration::fromString})),
      InfiniteDurationReader(DurationReader),
      FiniteDurationReader(DurationReader),
      StringWriter(writer<std::string>([](Events& out, const std::string& s) { out.visitString(s); })),
      UnitWriter(writer<Unit>([](Events& out, const Unit&) { out.visitNull(); })),
      DoubleWriter(writer<double>([](Events& out, const double& d) { out.visitFloat64(d); })),
      IntWriter(writer<std::int32_t>([](Events& out, const std::int32_t& i) { out.visitInt32(i); })),
      FloatWriter(writer<float>([](Events& out, const float& f) { out.visitFloat64(f); })),
      ShortWriter(writer<std::int16_t>([](Events& out, const std::int16_t& i) { out.visitInt32(i); })),
      ByteWriter(writer<std::int8_t>([](Events& out, const std::int8_t& i) { out.visitInt32(i); })),
      BooleanWriter(writer<bool>([](Events& out, const bool& b) { b ? out.visitTrue() : out.visitFalse(); })),
      CharWriter(writer<char16_t>(
          [](Events& out, const char16_t& c) { out.visitString(platform::fromUtf16(std::u16string_view(&c, 1))); })),
      UUIDWriter(writer<Uuid>([](Events& out, const Uuid& u) { out.visitString(u.toString()); })),
      LongWriter(writer<std::int64_t>([](Events& out, const std::int64_t& l) { writeLong(out, l); })),
      BigIntWriter(writer<BigInt>([](Events& out, const BigInt& b) { out.visitString(b.text); })),
      BigDecimalWriter(writer<BigDecimal>([](Events& out, const BigDecimal& b) { out.visitString(b.text); })),
      SymbolWriter(writer<Symbol>([](Events& out, const Symbol& s) { out.visitString(s.name); })),
      DurationWriter(writer<Duration>([](Events& out, const Duration& d) { out.visitString(d.toString()); })),
      InfiniteDurationWriter(DurationWriter),
      FiniteDurationWriter(DurationWriter) {}

// Only the thin wrapper is new on each call; its mapResult() hands the builder's answer back
// unchanged.
std::shared_ptr<core::Reader<vexon::ValuePtr>::Delegate> Default::JsValueR() const {
  return std::make_shared<core::Reader<vexon::ValuePtr>::Delegate>(vexon::ValueBuilder::instance());
}

WriterPtr<vexon::ValuePtr> Default::JsValueW() const { return std::make_shared<ValueWriter>(); }

ReaderPtr<std::shared_ptr<vexon::Obj>> Default::JsObjR() const { return std::make_shared<ObjectReader>(); }

}  // namespace tressel
