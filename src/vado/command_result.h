#pragma once
// vado::CommandResult: what a finished command left behind, its command line,
// exit code and output blocks in the order they were produced.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "strom/byte_data.h"
#include "strom/bytes.h"

namespace vado {

class CommandResult {
 public:
  /// One block of output, from standard output or from standard error.
  struct Chunk {
    enum class Stream { Out, Err };

    Stream stream;
    strom::Bytes bytes;

    bool operator==(const Chunk&) const = default;
  };

  CommandResult(std::vector<std::string> command, std::int32_t exitCode, std::vector<Chunk> chunks);

  /// The command line that was run, program first.
  const std::vector<std::string>& command() const { return command_; }
  std::int32_t exitCode() const { return exitCode_; }
  const std::vector<Chunk>& chunks() const { return chunks_; }
  /// The standard-output blocks, in order.
  const strom::ByteData::Chunks& out() const { return out_; }
  /// The standard-error blocks, in order.
  const strom::ByteData::Chunks& err() const { return err_; }

  /// "Result of " + the program (+ "…" unless the command has exactly one
  /// element) + ": " + the exit code + "\n" + every block as UTF-8 text.
  std::string toString() const;

  /// Over the command, exit code and chunks; out and err follow from them.
  bool operator==(const CommandResult& other) const;
  std::size_t hashCode() const;

 private:
  std::vector<std::string> command_;
  std::int32_t exitCode_;
  std::vector<Chunk> chunks_;
  strom::ByteData::Chunks out_;
  strom::ByteData::Chunks err_;
};

}  // namespace vado
