/*
 * Checks how the result of a command presents its output. The blocks are kept as one list in the
 * order given, each tagged with its stream; out and err pick theirs from it, while the text and
 * equality depend on the whole list.
 */
#include "vado/command_result.h"

#include <gtest/gtest.h>

namespace vado {
namespace {

using Chunk = CommandResult::Chunk;

strom::Bytes bytesOf(std::string_view text) { return strom::Bytes({text.begin(), text.end()}); }
// Shorthands for a block of standard output and, below, of standard error.
Chunk out(std::string_view text) { return {Chunk::Stream::Out, bytesOf(text)}; }
Chunk err(std::string_view text) { return {Chunk::Stream::Err, bytesOf(text)}; }

TEST(CommandResult, SplitsTheBlocksByStreamInOrder) {
  const CommandResult result({"sh", "-c", "x"}, 3, {out("a"), err("b"), out("c"), err("d")});
  // The blocks of a stream stay separate: "a" and "c" are not merged into one.
  EXPECT_EQ(result.out(), strom::ByteData::Chunks({bytesOf("a"), bytesOf("c")}));
  EXPECT_EQ(result.err(), strom::ByteData::Chunks({bytesOf("b"), bytesOf("d")}));
  EXPECT_EQ(result.chunks().size(), 4u);
  EXPECT_EQ(result.exitCode(), 3);

  const CommandResult empty({"true"}, 0, {});
  EXPECT_TRUE(empty.out().chunks().empty());
  EXPECT_TRUE(empty.err().chunks().empty());
}

TEST(CommandResult, Text) {
  struct Case {
    std::vector<std::string> command;
    std::int32_t exitCode;
    std::vector<Chunk> chunks;
    std::string text;
  };
  // The header names only the first word of the command, with an ellipsis if there are more or
  // none at all. Both streams follow in recorded order, giving "abc" for a, b, c. A byte that is
  // not valid UTF-8 becomes U+FFFD.
  const Case cases[] = {
      {{"git", "status"}, 0, {out("ok")}, "Result of git\u2026: 0\nok"},
      {{"ls"}, 0, {}, "Result of ls: 0\n"},
      {{"ls", "-l"}, -1, {}, "Result of ls\u2026: -1\n"},
      {{"x"}, 2, {out("a"), err("b"), out("c")}, "Result of x: 2\nabc"},
      {{"x"}, 0, {err("\xFF")}, "Result of x: 0\n\xEF\xBF\xBD"},
      {{}, 0, {}, "Result of \u2026: 0\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandResult(c.command, c.exitCode, c.chunks).toString(), c.text) << c.text;
  }
}

TEST(CommandResult, EqualityCoversCommandExitCodeAndBlocks) {
  const CommandResult base({"ls", "-l"}, 0, {out("a"), err("b")});
  const CommandResult same({"ls", "-l"}, 0, {out("a"), err("b")});
  EXPECT_EQ(base, same);
  EXPECT_EQ(base.hashCode(), same.hashCode());

  // Each entry departs from base in one respect, so ignoring that respect in the comparison would
  // fail here.
  const CommandResult differing[] = {
      {{"ls"}, 0, {out("a"), err("b")}},       {{"ls", "-l"}, 1, {out("a"), err("b")}},
      {{"ls", "-l"}, 0, {err("a"), err("b")}},  // same bytes, other stream
      {{"ls", "-l"}, 0, {err("b"), out("a")}},  // same streams, other order
      {{"ls", "-l"}, 0, {out("a")}},
  };
  for (const CommandResult& other : differing) EXPECT_NE(base, other) << other.toString();
}

}  // namespace
}  // namespace vado
