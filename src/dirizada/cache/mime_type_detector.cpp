#include "dirizada/cache/mime_type_detector.h"

#include <magic.h>

#include <memory>
#include <mutex>
#include <string_view>

#include "dirizada/cache/mime_database.h"
#include "platform/byte_stream.h"
#include "platform/failure.h"

namespace dirizada::cache {
namespace {

constexpr std::size_t kHeadSize = 64 * 1024;

/// The loaded type database. libmagic handles are not thread-safe, so one
/// handle serves the process under a lock; it is loaded on first use and
/// kept, since loading costs more than a detection.
class Detector {
 public:
  static Detector& instance() {
    static Detector detector;
    return detector;
  }

  std::string typeOf(std::string_view head) {
    std::lock_guard lock(mutex_);
    if (cookie_ == nullptr) load();
    const char* type = magic_buffer(cookie_, head.data(), head.size());
    if (type == nullptr) fail("Cannot detect a MIME type");
    return type;
  }

 private:
  void load() {
    // Compressed content is not looked into: the archive cache decompresses
    // itself when it needs the inner type.
    magic_t opened = magic_open(MAGIC_MIME_TYPE | MAGIC_NO_CHECK_COMPRESS | MAGIC_NO_CHECK_ELF);
    if (opened == nullptr) throw platform::Failure(platform::kIllegalStateException, "Cannot start libmagic");
    std::unique_ptr<magic_set, decltype(&magic_close)> cookie(opened, magic_close);
    if (loadMimeDatabase(cookie.get()) != 0) {
      std::string reason = magic_error(cookie.get()) != nullptr ? magic_error(cookie.get()) : "unknown error";
      throw platform::Failure(platform::kIllegalStateException, "Cannot load the MIME type database: " + reason);
    }
    cookie_ = cookie.release();
  }
  [[noreturn]] void fail(const std::string& what) const {
    const char* reason = magic_error(cookie_);
    throw platform::Failure(platform::kIllegalStateException,
                            what + ": " + (reason != nullptr ? reason : "unknown error"));
  }

  std::mutex mutex_;
  magic_t cookie_ = nullptr;
};

}  // namespace

std::string detectMimeType(platform::InputStream& stream) {
  std::string head(kHeadSize, '\0');
  std::size_t filled = 0;
  while (filled < head.size()) {
    std::ptrdiff_t count = stream.read(head.data() + filled, head.size() - filled);
    if (count < 0) break;
    filled += static_cast<std::size_t>(count);
  }
  head.resize(filled);
  return Detector::instance().typeOf(head);
}

}  // namespace dirizada::cache
