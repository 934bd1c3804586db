// The JSON reader: any document walked token by token with every kind of
// read, then skipped and read raw, with and without the hex dump in errors.

#include "fuzz/fuzz_input.h"
#include "quenwick/jsonreader/json_reader.h"
#include "quenwick/jsonreader/read_from.h"

namespace {

using quenwick::jsonreader::JsonReader;

class AnyValue : public quenwick::jsonreader::JsonValueCodec<int> {
 public:
  int decodeValue(JsonReader& reader, int depth) const override {
    if (depth > 256) {
      reader.skip();
      return depth;
    }
    const std::uint8_t token = reader.nextToken();
    if (token == '{' || token == '[') {
      const std::uint8_t close = token == '{' ? '}' : ']';
      if (reader.isNextToken(close)) return depth;
      reader.rollbackToken();
      do {
        if (token == '{') reader.readKeyAsString();
        decodeValue(reader, depth + 1);
      } while (reader.isNextToken(','));
      if (!reader.isCurrentToken(close)) token == '{' ? reader.objectEndOrCommaError() : reader.arrayEndOrCommaError();
      return depth;
    }
    // A null is read after its first byte, every other value from its start.
    if (token == 'n') {
      reader.readNullOrError(0, "expected null");
      return depth;
    }
    reader.rollbackToken();
    if (token == '"') {
      reader.readString();
    } else if (token == 't' || token == 'f') {
      reader.readBoolean();
    } else if (depth % 2 == 0) {
      reader.readLong();
    } else {
      reader.readRawValAsBytes();
    }
    return depth;
  }
  int nullValue() const override { return 0; }
};

class Skipped : public quenwick::jsonreader::JsonValueCodec<int> {
 public:
  int decodeValue(JsonReader& reader, int) const override {
    reader.skip();
    return 0;
  }
  int nullValue() const override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  quenwick::jsonreader::ReaderConfig withoutDump;
  withoutDump.appendHexDumpToParseException = false;
  brod::fuzz::refusalsAllowed([&] { quenwick::jsonreader::readFromArray(input, AnyValue()); });
  brod::fuzz::refusalsAllowed([&] { quenwick::jsonreader::readFromArray(input, AnyValue(), withoutDump); });
  brod::fuzz::refusalsAllowed([&] { quenwick::jsonreader::readFromArray(input, Skipped()); });
  return 0;
}
