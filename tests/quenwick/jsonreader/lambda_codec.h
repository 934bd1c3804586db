#pragma once
// Test helpers: a codec made of a function, and the reason and offset of the
// error a decode raises.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "quenwick/jsonreader/json_reader_exception.h"
#include "quenwick/jsonreader/json_value_codec.h"
#include "quenwick/jsonreader/read_from.h"

namespace testing_support {

template <class A>
class LambdaCodec : public quenwick::jsonreader::JsonValueCodec<A> {
 public:
  LambdaCodec(std::function<A(quenwick::jsonreader::JsonReader&, A)> decode, A nullValue)
      : decode_(std::move(decode)), nullValue_(std::move(nullValue)) {}
  A decodeValue(quenwick::jsonreader::JsonReader& reader, A defaultValue) const override {
    return decode_(reader, std::move(defaultValue));
  }
  A nullValue() const override { return nullValue_; }

 private:
  std::function<A(quenwick::jsonreader::JsonReader&, A)> decode_;
  A nullValue_;
};

/// Decodes `input` with a codec that runs `decode` and returns its result.
template <class F>
auto decode(std::string_view input, F decode) {
  using A = decltype(decode(std::declval<quenwick::jsonreader::JsonReader&>()));
  LambdaCodec<A> codec([&](quenwick::jsonreader::JsonReader& reader, A) { return decode(reader); }, A{});
  return quenwick::jsonreader::readFromString(input, codec);
}

/// The full message of the quenwick::jsonreader::JsonReaderException that decoding `input` with
/// `action` raises, or "no error".
template <class F>
std::string errorMessage(std::string_view input, F action) {
  try {
    decode(input, [&](quenwick::jsonreader::JsonReader& reader) {
      action(reader);
      return 0;
    });
  } catch (const quenwick::jsonreader::JsonReaderException& error) {
    return *error.message();
  }
  return "no error";
}

/// The message of errorMessage without its hex dump: "<reason>, offset: 0x<8 hex digits>".
template <class F>
std::string errorOf(std::string_view input, F action) {
  std::string message = errorMessage(input, std::move(action));
  return message.substr(0, message.find(", buf:"));
}

}  // namespace testing_support
