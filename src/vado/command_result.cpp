/*
 * The chunks hold the output in its original order, and the constructor splits them once into the
 * two per-stream lists. Text, equality and hash work from the chunks, so the interleaving of the
 * two streams counts in all three.
 */
#include "vado/command_result.h"

#include <functional>
#include <string_view>

#include "platform/hash.h"

namespace vado {
namespace {

std::vector<strom::Bytes> blocksOf(const std::vector<CommandResult::Chunk>& chunks,
                                   CommandResult::Chunk::Stream stream) {
  std::vector<strom::Bytes> blocks;
  for (const CommandResult::Chunk& chunk : chunks) {
    if (chunk.stream == stream) blocks.push_back(chunk.bytes);
  }
  return blocks;
}

}  // namespace

// Members are initialized in the order of their declaration, so chunks_ is filled before out_ and
// err_ are derived from it. The parameter has been moved from by then.
CommandResult::CommandResult(std::vector<std::string> command, std::int32_t exitCode, std::vector<Chunk> chunks)
    : command_(std::move(command)),
      exitCode_(exitCode),
      chunks_(std::move(chunks)),
      out_(blocksOf(chunks_, Chunk::Stream::Out)),
      err_(blocksOf(chunks_, Chunk::Stream::Err)) {}

std::string CommandResult::toString() const {
  std::string text = "Result of ";
  if (!command_.empty()) text += command_.front();
  // An empty command gives "Result of …: 0", the single element "ls" gives "Result of ls: 0".
  if (command_.size() != 1) text += "\u2026";
  text += ": " + std::to_string(exitCode_) + "\n";
  for (const Chunk& chunk : chunks_) text += chunk.bytes.toString();
  return text;
}

bool CommandResult::operator==(const CommandResult& other) const {
  return exitCode_ == other.exitCode_ && command_ == other.command_ && chunks_ == other.chunks_;
}

std::size_t CommandResult::hashCode() const {
  std::size_t hash = std::hash<std::string_view>{}("CommandResult");
  for (const std::string& part : command_) {
    hash = platform::hashCombine(hash, std::hash<std::string>{}(part));
  }
  hash = platform::hashCombine(hash, std::hash<std::int32_t>{}(exitCode_));
  for (const Chunk& chunk : chunks_) {
    // The stream is hashed as well, since equal bytes on the other stream make an unequal result.
    hash = platform::hashCombine(hash, static_cast<std::size_t>(chunk.stream));
    hash = platform::hashCombine(hash, chunk.bytes.hashCode());
  }
  return hash;
}

}  // namespace vado
