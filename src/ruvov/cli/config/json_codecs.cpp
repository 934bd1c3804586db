/*
 * Decodes plain configuration values from JSON through three stateless codecs, which the accessor
 * functions at the end hand out by reference. The reader keeps the position in the text; the
 * codecs only choose which tokens to accept and what stands in for an absent value.
 */
#include "ruvov/cli/config/json_codecs.h"

#include "quenwick/jsonreader/json_reader.h"

namespace ruvov::cli::config {
namespace {

using quenwick::jsonreader::JsonReader;
using quenwick::jsonreader::JsonValueCodec;

class StringCodec : public JsonValueCodec<std::optional<std::string>> {
 public:
  std::optional<std::string> decodeValue(JsonReader& reader, std::optional<std::string> defaultValue) const override {
    return reader.readString(std::move(defaultValue));
  }
  std::optional<std::string> nullValue() const override { return std::nullopt; }
};

class StringListCodec : public JsonValueCodec<std::vector<std::string>> {
 public:
  std::vector<std::string> decodeValue(JsonReader& reader, std::vector<std::string> defaultValue) const override {
    if (!reader.isNextToken('[')) return reader.readNullOrTokenError(std::move(defaultValue), '[');
    if (reader.isNextToken(']')) return defaultValue;
    // The test for the closing bracket has consumed the first character of the first element, so
    // it is put back for readString; in ["a"] that is the opening quote.
    reader.rollbackToken();
    std::vector<std::string> items;
    do {
      items.push_back(reader.readString());
    } while (reader.isNextToken(','));
    // The loop stops at the first token that is not a comma, and that token, already read, has to
    // be the closing bracket.
    if (!reader.isCurrentToken(']')) reader.arrayEndOrCommaError();
    return items;
  }
  std::vector<std::string> nullValue() const override { return {}; }
};

class BooleanCodec : public JsonValueCodec<bool> {
 public:
  bool decodeValue(JsonReader& reader, bool) const override { return reader.readBoolean(); }
  bool nullValue() const override { return false; }
};

}  // namespace

const JsonValueCodec<std::optional<std::string>>& stringJsonCodec() {
  static const StringCodec codec;
  return codec;
}

const JsonValueCodec<std::vector<std::string>>& stringListJsonCodec() {
  static const StringListCodec codec;
  return codec;
}

const JsonValueCodec<bool>& booleanJsonCodec() {
  static const BooleanCodec codec;
  return codec;
}

}  // namespace ruvov::cli::config
