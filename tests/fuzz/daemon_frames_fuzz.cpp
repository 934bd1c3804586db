// The framed stream from the daemon, decoded into the two standard streams.

#include "brod/relay/proxy_stream.h"
#include "fuzz/fuzz_input.h"
#include "platform/byte_stream.h"

namespace {

// The bytes of the input, then the end of the stream.
class InputBytes : public platform::InputStream {
 public:
  explicit InputBytes(std::string_view bytes) : bytes_(bytes) {}
  std::size_t available() override { return bytes_.size(); }
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    if (bytes_.empty()) return -1;
    const std::size_t count = std::min(size, bytes_.size());
    bytes_.copy(buffer, count);
    bytes_.remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::string_view bytes_;
};

class Discarded : public platform::OutputStream {
 public:
  void write(const char*, std::size_t) override {}
  void flush() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto source = std::make_shared<platform::BufferedInputStream>(
      std::make_shared<InputBytes>(brod::fuzz::textOf(data, size)), 4096);
  brod::relay::ProxyStream::Pumper pumper(source, std::make_shared<Discarded>(), std::make_shared<Discarded>());
  pumper.run();
  if (pumper.exitCodeSet()) pumper.exitCode();
  return 0;
}
