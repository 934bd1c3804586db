#pragma once
// strom::ByteData: byte data in any form. Its one form here is Chunks, a
// sequence of byte blocks, as a command result offers its output.

#include <cstddef>
#include <string>
#include <vector>

#include "strom/bytes.h"

namespace strom {

class ByteData {
 public:
  class Chunks;

 protected:
  ~ByteData() = default;
};

class ByteData::Chunks : public ByteData {
 public:
  explicit Chunks(std::vector<Bytes> chunks) : chunks_(std::move(chunks)) {}

  const std::vector<Bytes>& chunks() const { return chunks_; }
  /// "Chunks(List(" + the blocks' texts joined with ", " + "))".
  std::string toString() const;

  bool operator==(const Chunks& other) const { return chunks_ == other.chunks_; }
  std::size_t hashCode() const;

 private:
  std::vector<Bytes> chunks_;
};

}  // namespace strom
