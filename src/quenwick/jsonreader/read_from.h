#pragma once
// The entry points: decode one whole JSON document with a codec, on the
// calling thread's reader.

#include <cstdint>
#include <span>
#include <string_view>

#include "quenwick/jsonreader/json_reader.h"
#include "quenwick/jsonreader/json_value_codec.h"
#include "quenwick/jsonreader/reader_config.h"

namespace quenwick::jsonreader {

/// Decodes the document that fills `input`, read in place; only whitespace may follow the value.
template <class A>
A readFromArray(std::span<const std::uint8_t> input, const JsonValueCodec<A>& codec, const ReaderConfig& config = {}) {
  JsonReader& reader = JsonReader::forThisThread();
  JsonReader::ReadScope scope(reader, input, config);
  A value = codec.decodeValue(reader, codec.nullValue());
  scope.finish();
  return value;
}

/// As readFromArray over the UTF-8 bytes of `text`.
template <class A>
A readFromString(std::string_view text, const JsonValueCodec<A>& codec, const ReaderConfig& config = {}) {
  return readFromArray(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), codec, config);
}

}  // namespace quenwick::jsonreader
