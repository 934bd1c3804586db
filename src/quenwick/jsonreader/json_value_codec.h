#pragma once
// The interface through which a typed value is decoded: a codec drives the
// reader token by token and builds its own value.

namespace quenwick::jsonreader {

class JsonReader;

template <class A>
class JsonValueCodec {
 public:
  virtual ~JsonValueCodec() = default;
  /// Reads one value; a codec that accepts a JSON null returns `defaultValue` for it.
  virtual A decodeValue(JsonReader& reader, A defaultValue) const = 0;
  /// The value of a missing or null document.
  virtual A nullValue() const = 0;
};

}  // namespace quenwick::jsonreader
