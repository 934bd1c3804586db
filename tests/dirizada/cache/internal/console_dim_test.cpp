// The cached terminal size and the resize signal, and the ANSI sequences.

#include "dirizada/cache/internal/console_dim.h"

#include <gtest/gtest.h>

#include <csignal>

#include "dirizada/cache/internal/terminal.h"
#include "support/memory_streams.h"

namespace dirizada::cache::internal {
namespace {

TEST(ConsoleDim, MeasuresOnceUntilTheWindowIsResized) {
  int measurements = 0;
  // The measuring lambda captures this pair by reference, so the later assignment of 60x20 changes
  // what a new measurement returns but not what the cache already holds.
  std::pair<int, int> size{132, 43};
  ConsoleDim dim([&] {
    ++measurements;
    return size;
  });
  EXPECT_EQ(dim.dims(), (std::pair{132, 43}));
  EXPECT_EQ(dim.dims(), (std::pair{132, 43}));
  EXPECT_EQ(measurements, 1);
  size = {60, 20};
  // raise() returns only after the handler has run on this thread, so the next dims() call already
  // has to measure again.
  std::raise(SIGWINCH);
  EXPECT_EQ(dim.dims(), (std::pair{60, 20}));
  EXPECT_EQ(dim.dims(), (std::pair{60, 20}));
  EXPECT_EQ(measurements, 2);
}

TEST(Terminal, ConsoleDimsFallBackTo80By25WithoutATerminal) {
  const auto dims = Terminal::consoleDims();
  // The 80x25 pair can be checked only when no terminal answers; under a real one the size is
  // whatever the window has.
  if (!Terminal::consoleDimsFromTty()) {
    EXPECT_EQ(dims, (std::pair{80, 25}));
  }
  EXPECT_GT(dims.first, 0);
}

TEST(TerminalAnsi, WritesEachSequenceInOneCall) {
  struct CountingStream final : testing_support::MemoryOutputStream {
    void write(const char* data, std::size_t size) override {
      ++writes;
      MemoryOutputStream::write(data, size);
    }
    using MemoryOutputStream::write;
    int writes = 0;
  } out;
  Terminal::Ansi ansi(out);
  ansi.up(3);
  ansi.down(1);
  ansi.left(10000);
  ansi.clearLine(2);
  ansi.control(7, 'J');
  EXPECT_EQ(out.content(), "\x1b[3A\x1b[1B\x1b[10000D\x1b[2K\x1b[7J");
  // Five calls, five writes: sending the escape prefix and the rest separately would raise the
  // count.
  EXPECT_EQ(out.writes, 5);
}

}  // namespace
}  // namespace dirizada::cache::internal
