/*
 * Hashes a file by feeding it piece by piece to a MessageDigest, and turns raw digest bytes into
 * hexadecimal text.
 */
#include "platform/digest.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/failure.h"

namespace platform {

std::string digestOfFile(std::string_view algorithm, const std::string& path, std::size_t chunkSize) {
  MessageDigest digest(algorithm);
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in) throw ioFailure(path + ": " + std::strerror(errno));
  std::vector<char> chunk(chunkSize);
  // The last short read fails but still delivers bytes, hence the gcount test. With 20000 bytes
  // and chunks of 16384, the second read fails with 3616 bytes, and the third gives 0 and ends the
  // loop.
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    digest.update(chunk.data(), static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end sets only the eof and fail bits; bad means a real read error.
  if (in.bad()) throw ioFailure(path + ": " + std::strerror(errno));
  return digest.digest();
}

std::string toHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    // A signed char would give a negative index for bytes from 0x80 up. 0xAF gives digits 10 and
    // 15, "af".
    const auto value = static_cast<unsigned char>(byte);
    hex.push_back(kDigits[value >> 4]);
    hex.push_back(kDigits[value & 0xF]);
  }
  return hex;
}

}  // namespace platform
