/*
 * Renders and hashes a sequence of byte blocks by delegating to each block in order.
 */
#include "strom/byte_data.h"

#include <functional>
#include <string_view>

#include "platform/hash.h"

namespace strom {

std::string ByteData::Chunks::toString() const {
  std::string text = "Chunks(List(";
  for (std::size_t i = 0; i < chunks_.size(); ++i) {
    if (i > 0) text += ", ";
    text += chunks_[i].toString();
  }
  return text + "))";
}

std::size_t ByteData::Chunks::hashCode() const {
  std::size_t hash = std::hash<std::string_view>{}("Chunks");
  // Block boundaries count, as in operator==: one block "ab" is not equal to the blocks "a" and
  // "b".
  for (const Bytes& chunk : chunks_) hash = platform::hashCombine(hash, chunk.hashCode());
  return hash;
}

}  // namespace strom
