/*
 * Puts one mutex around both the buffer's writes and its flushes, so a flush cannot cut into
 * another thread's write.
 */
#include "dirizada/cache/loggers/text_writer.h"

namespace dirizada::cache::loggers {

std::shared_ptr<TextWriter> TextWriter::standardError() {
  return std::make_shared<TextWriter>(platform::standardError());
}

void TextWriter::write(const char* data, std::size_t size) {
  std::lock_guard guard(mutex_);
  buffered_.write(data, size);
}

void TextWriter::flush() {
  std::lock_guard guard(mutex_);
  buffered_.flush();
}

}  // namespace dirizada::cache::loggers
