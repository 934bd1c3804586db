/*
 * Tests the descriptor streams on real files and pipes, and the buffered streams over in-memory
 * ones. The descriptor cases pin what can be counted without reading. The buffered cases use
 * buffers of four or eight bytes, so that short texts show when bytes are held, moved or passed
 * on.
 */
#include "platform/byte_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/memory_streams.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

TEST(FdInputStream, AvailableCountsWhatIsLeftInFilesAndPipes) {
  testing_support::TempDir dir;
  dir.write("data", "0123456789");
  int fd = ::open(dir.file("data").c_str(), O_RDONLY);
  FdInputStream file(fd);
  EXPECT_EQ(file.available(), 10u);
  char buffer[4];
  EXPECT_EQ(file.read(buffer, 4), 4);
  EXPECT_EQ(file.available(), 6u);
  ::close(fd);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  FdInputStream pipe(ends[0]);
  EXPECT_EQ(pipe.available(), 0u);
  ASSERT_EQ(::write(ends[1], "abc", 3), 3);
  EXPECT_EQ(pipe.available(), 3u);
  ::close(ends[1]);
  // The write end is closed by now, yet the three bytes in the pipe still come out first; only the
  // read after them reports the end as -1.
  EXPECT_EQ(pipe.read(buffer, 4), 3);
  EXPECT_EQ(pipe.read(buffer, 4), -1);
  ::close(ends[0]);
}

TEST(FdInputStream, OnlySourcesThatCanCountMayBecomeAvailable) {
  testing_support::TempDir dir;
  dir.write("empty", "");
  int file = ::open(dir.file("empty").c_str(), O_RDONLY);
  int null = ::open("/dev/null", O_RDONLY);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_TRUE(FdInputStream(file).mayBecomeAvailable()) << "a file at its end may still grow";
  EXPECT_TRUE(FdInputStream(ends[0]).mayBecomeAvailable());
  EXPECT_FALSE(FdInputStream(null).mayBecomeAvailable());
  EXPECT_EQ(FdInputStream(null).available(), 0u);
  for (int fd : {file, null, ends[0], ends[1]}) ::close(fd);
  // ends[0] still holds the old number; a descriptor opened in between could take that number
  // again and change the answer.
  EXPECT_FALSE(FdInputStream(ends[0]).mayBecomeAvailable()) << "a closed descriptor";
}

TEST(BufferedStreams, KeepOrderAcrossTheBufferBoundary) {
  auto source = std::make_shared<testing_support::MemoryInputStream>("abcdefghij");
  BufferedInputStream in(source, 4);
  EXPECT_EQ(in.readByte(), 'a');
  // One byte of ten is consumed. The 9 has to cover both what the buffer still holds and what is
  // left in the source.
  EXPECT_EQ(in.available(), 9u);
  char buffer[16];
  std::string rest;
  for (std::ptrdiff_t count; (count = in.read(buffer, 5)) > 0;) rest.append(buffer, static_cast<std::size_t>(count));
  EXPECT_EQ(rest, "bcdefghij");

  auto sink = std::make_shared<testing_support::MemoryOutputStream>();
  BufferedOutputStream out(sink, 4);
  out.write("ab");
  EXPECT_EQ(sink->content(), "");
  // Two held bytes and four more exceed the buffer of four, and the ten after them are larger than
  // the whole buffer; neither write may overtake earlier bytes.
  out.write("cdef");
  out.write(std::string(10, 'x'));
  out.write("y");
  out.flush();
  EXPECT_EQ(sink->content(), "abcdef" + std::string(10, 'x') + "y");
}

TEST(BufferedStreams, AFailedFlushDropsItsBytesInsteadOfSendingThemAgain) {
  auto sink = std::make_shared<testing_support::MemoryOutputStream>();
  BufferedOutputStream out(sink, 8);
  out.write("lost");
  sink->setFailing(true);
  EXPECT_THROW(out.flush(), Failure);
  sink->setFailing(false);
  out.write("kept");
  out.flush();
  EXPECT_EQ(sink->content(), "kept");
}

TEST(BufferedStreams, PeekReadyTopsUpWithoutConsumingOrWaiting) {
  auto source = std::make_shared<testing_support::MemoryInputStream>();
  BufferedInputStream in(source, 4);
  EXPECT_EQ(in.peekReady(1), "");  // nothing ready: no wait
  source->add("abcdef");
  EXPECT_EQ(in.peekReady(1), "abcd");
  EXPECT_EQ(in.readByte(), 'a');
  EXPECT_EQ(in.peekReady(3), "bcd");  // enough buffered: the source is left alone
  EXPECT_EQ(source->available(), 2u);
  EXPECT_EQ(in.peekReady(4), "bcde");  // the rest moves to the front to make room
  char buffer[8];
  // The read gives the four buffered bytes although eight are asked for; 'f' is still in the
  // source and comes with the next read.
  EXPECT_EQ(in.read(buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "bcde");
  EXPECT_EQ(in.readByte(), 'f');
}

}  // namespace
}  // namespace platform
