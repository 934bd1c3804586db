/*
 * Turns the states of a binary ifstream into stream results: a byte count, -1 at the end, or a
 * failure.
 */
#include "dirizada/cache/file_input_stream.h"

#include "platform/failure.h"

namespace dirizada::cache {

FileInputStream::FileInputStream(const std::filesystem::path& path) : path_(path), in_(path, std::ios::binary) {
  if (!in_) throw platform::ioFailure(path.string() + ": cannot be opened for reading");
}

std::ptrdiff_t FileInputStream::read(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  in_.read(buffer, static_cast<std::streamsize>(size));
  std::streamsize count = in_.gcount();
  // The last read may come up short and still deliver bytes, so the count decides first.
  if (count > 0) return count;
  if (in_.bad()) throw platform::ioFailure(path_.string() + ": read failed");
  return -1;
}

}  // namespace dirizada::cache
