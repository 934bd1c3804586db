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

using core::Visitor;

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
  constexpr double kLow = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double kHigh = -kLow;  // 2^(bits-1), the first value out of range
  if (!(d >= kLow && d < kHigh) || std::trunc(d) != d) {
    refuseKind(std::string(name), "number");
  }
  return static_cast<Int>(d);
}

double specialNumber(std::string_view text) {
  if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<double>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  refuseKind("number", "string");
}

// Written as a number while a double holds it exactly, else as its decimal text.
std::any writeLong(Visitor& out, std::int64_t value) {
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  if (value >= -kExact && value <= kExact) return out.visitFloat64(static_cast<double>(value), -1);
  return out.visitString(std::to_string(value), -1);
}

std::int64_t longFromText(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    refuseKind("64-bit integer", "string");
  }
  return value;
}

char16_t charFromText(std::string_view text) {
  const std::u16string units = platform::toUtf16(text);
  if (units.size() != 1) refuseKind("char", "string of length " + std::to_string(units.size()));
  return units[0];
}

std::string decimalText(double d) {
  if (!std::isfinite(d)) refuseKind("decimal", "number");
  return vexon::Num::apply(d)->toString();
}

class ValueWriter final : public core::Writer<vexon::ValuePtr> {
 public:
  std::any write(Visitor& out, const vexon::ValuePtr& value) const override { return value->transform(out); }
};

// Takes every event to the value builder and accepts only an object as the result.
class ObjectReader final : public core::Reader<std::shared_ptr<vexon::Obj>>, private core::types_detail::Forwarding {
 private:
  Visitor& delegate() const override { return *vexon::ValueBuilder::instance(); }
  std::any mapResult(std::any result) const override {
    auto value = std::any_cast<vexon::ValuePtr>(std::move(result));
    auto object = std::dynamic_pointer_cast<vexon::Obj>(value);
    if (object == nullptr) throw vexon::Value::InvalidData(value, "Expected vexon.Obj");
    return object;
  }
};

}  // namespace

const Default& Default::instance() {
  static const Default registry;
  return registry;
}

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
      StringWriter(writer<std::string>([](Visitor& out, const std::string& s) { return out.visitString(s, -1); })),
      UnitWriter(writer<Unit>([](Visitor& out, const Unit&) { return out.visitNull(-1); })),
      DoubleWriter(writer<double>([](Visitor& out, const double& d) { return out.visitFloat64(d, -1); })),
      IntWriter(writer<std::int32_t>([](Visitor& out, const std::int32_t& i) { return out.visitInt32(i, -1); })),
      FloatWriter(writer<float>([](Visitor& out, const float& f) { return out.visitFloat64(f, -1); })),
      ShortWriter(writer<std::int16_t>([](Visitor& out, const std::int16_t& i) { return out.visitInt32(i, -1); })),
      ByteWriter(writer<std::int8_t>([](Visitor& out, const std::int8_t& i) { return out.visitInt32(i, -1); })),
      BooleanWriter(
          writer<bool>([](Visitor& out, const bool& b) { return b ? out.visitTrue(-1) : out.visitFalse(-1); })),
      CharWriter(writer<char16_t>([](Visitor& out, const char16_t& c) {
        return out.visitString(platform::fromUtf16(std::u16string_view(&c, 1)), -1);
      })),
      UUIDWriter(writer<Uuid>([](Visitor& out, const Uuid& u) { return out.visitString(u.toString(), -1); })),
      LongWriter(writer<std::int64_t>([](Visitor& out, const std::int64_t& l) { return writeLong(out, l); })),
      BigIntWriter(writer<BigInt>([](Visitor& out, const BigInt& b) { return out.visitString(b.text, -1); })),
      BigDecimalWriter(
          writer<BigDecimal>([](Visitor& out, const BigDecimal& b) { return out.visitString(b.text, -1); })),
      SymbolWriter(writer<Symbol>([](Visitor& out, const Symbol& s) { return out.visitString(s.name, -1); })),
      DurationWriter(
          writer<Duration>([](Visitor& out, const Duration& d) { return out.visitString(d.toString(), -1); })),
      InfiniteDurationWriter(DurationWriter),
      FiniteDurationWriter(DurationWriter) {}

ReaderPtr<vexon::ValuePtr> Default::JsValueR() const {
  return std::make_shared<core::Reader<vexon::ValuePtr>::Delegate>(vexon::ValueBuilder::instance());
}

WriterPtr<vexon::ValuePtr> Default::JsValueW() const { return std::make_shared<ValueWriter>(); }

ReaderPtr<std::shared_ptr<vexon::Obj>> Default::JsObjR() const { return std::make_shared<ObjectReader>(); }

}  // namespace tressel
