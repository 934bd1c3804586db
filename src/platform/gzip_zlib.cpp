/*
 * Decodes gzip data on the fly: each read pulls encoded bytes from the wrapped stream when zlib
 * has none left and inflates them straight into the caller's buffer. Members placed back to back
 * come out as one run of bytes. Input may end only right after a complete member; elsewhere, even
 * before the first byte, its end raises an exception.
 */
#include <zlib.h>

#include <cstring>
#include <string>

#include "platform/failure.h"
#include "platform/gzip.h"

namespace platform {
namespace {

constexpr std::size_t kChunkSize = 65536;

class GzipInputStream : public InputStream {
 public:
  explicit GzipInputStream(InputStream& encoded) : encoded_(encoded), input_(kChunkSize, '\0') {
    // 16 + window bits: a gzip header and trailer around the deflate data.
    if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) throw ioFailure("cannot start gzip decoding");
  }
  ~GzipInputStream() override { inflateEnd(&stream_); }

  std::size_t available() override { return 0; }

  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    if (size == 0) return 0;
    for (;;) {
      if (finished_) return -1;
      // Refilling waits until zlib has used up its input, since fill() overwrites the buffer that
      // next_in points into.
      if (stream_.avail_in == 0 && !fill()) {
        if (memberEnded_) return -1;
        throw Failure(kEofException, "Unexpected end of ZLIB input stream");
      }
      stream_.next_out = reinterpret_cast<Bytef*>(buffer);
      stream_.avail_out = static_cast<uInt>(size);
      const int status = inflate(&stream_, Z_NO_FLUSH);
      const std::size_t produced = size - stream_.avail_out;
      // Cleared on each pass, so input that stops inside a following member counts as cut off, not
      // as a clean end.
      memberEnded_ = false;
      if (status == Z_STREAM_END) {
        // Another member may follow; the stream ends where the input does.
        memberEnded_ = true;
        // Keeps next_in and avail_in, so bytes already read past the trailer start the next
        // member.
        inflateReset(&stream_);
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        throw ioFailure(std::string("Corrupt GZIP stream: ") + (stream_.msg ? stream_.msg : "bad data"));
      }
      // A pass that used only header or trailer bytes yields nothing and loops, because returning
      // 0 would look like an empty read.
      if (produced > 0) return static_cast<std::ptrdiff_t>(produced);
    }
  }

 private:
  static constexpr std::string_view kEofException = "java.io.EOFException";

  bool fill() {
    const std::ptrdiff_t count = encoded_.read(input_.data(), input_.size());
    if (count <= 0) {
      finished_ = memberEnded_;
      return false;
    }
    stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
    stream_.avail_in = static_cast<uInt>(count);
    return true;
  }

  // Not owned: the encoded stream must outlive this one.
  InputStream& encoded_;
  std::string input_;
  z_stream stream_{};
  bool memberEnded_ = false;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<InputStream> gzipDecoding(InputStream& encoded) { return std::make_unique<GzipInputStream>(encoded); }

}  // namespace platform
