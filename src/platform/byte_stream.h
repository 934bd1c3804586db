#pragma once
// Byte streams in the shape the relay needs: an input that can say how many
// bytes are ready without blocking, an output that can be flushed, buffered
// wrappers, and the process's standard streams.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class InputStream {
 public:
  virtual ~InputStream() = default;
  /// Bytes that can be read now without blocking (0 when unknown or at the end).
  virtual std::size_t available() = 0;
  /// False when available() can never report a byte, so that nobody needs to
  /// poll it (a source that cannot say what is ready, such as /dev/null).
  virtual bool mayBecomeAvailable() { return true; }
  /// Reads up to `size` bytes, blocking until at least one arrives; -1 at the
  /// end of the stream. Throws an input/output Failure.
  virtual std::ptrdiff_t read(char* buffer, std::size_t size) = 0;
};

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  /// Writes all bytes or throws an input/output Failure.
  virtual void write(const char* data, std::size_t size) = 0;
  virtual void flush() = 0;
  void write(std::string_view data) { write(data.data(), data.size()); }
};

/// A stream over a file descriptor it does not own.
class FdInputStream : public InputStream {
 public:
  explicit FdInputStream(int fd) : fd_(fd) {}
  std::size_t available() override;
  bool mayBecomeAvailable() override;
  std::ptrdiff_t read(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

/// A stream over the file at `path`, opened for reading, that closes it when
/// destroyed; null when it cannot be opened, with the system's reason in
/// `reason`.
std::unique_ptr<InputStream> openFileInput(const std::string& path, std::string& reason);

/// Unbuffered: every write goes to the descriptor at once.
class FdOutputStream : public OutputStream {
 public:
  explicit FdOutputStream(int fd) : fd_(fd) {}
  void write(const char* data, std::size_t size) override;
  void flush() override {}
  using OutputStream::write;

 private:
  int fd_;
};

class BufferedInputStream : public InputStream {
 public:
  BufferedInputStream(std::shared_ptr<InputStream> source, std::size_t capacity);
  std::size_t available() override;
  std::ptrdiff_t read(char* buffer, std::size_t size) override;
  /// One byte 0-255, or -1 at the end of the stream.
  int readByte();
  /// The next bytes, readable now without blocking. When fewer than `wanted`
  /// are buffered, tops the buffer up with what the source has ready; never
  /// waits, and consumes nothing.
  std::string_view peekReady(std::size_t wanted);

 private:
  std::shared_ptr<InputStream> source_;
  // Left uninitialised: a run reads a few bytes into a buffer sized for
  // bulk, and zeroing it would touch every page of it.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t position_ = 0;
  std::size_t limit_ = 0;
};

class BufferedOutputStream : public OutputStream {
 public:
  BufferedOutputStream(std::shared_ptr<OutputStream> sink, std::size_t capacity);
  void write(const char* data, std::size_t size) override;
  void flush() override;
  using OutputStream::write;

 private:
  std::shared_ptr<OutputStream> sink_;
  std::string buffer_;
  std::size_t capacity_;
};

/// The process's standard input, output and error (descriptors 0, 1 and 2).
std::shared_ptr<InputStream> standardInput();
std::shared_ptr<OutputStream> standardOutput();
std::shared_ptr<OutputStream> standardError();

/// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, so that
/// no file or socket opened later takes a standard stream's number (where
/// output would land in it and children would inherit it). Call first in main.
void openClosedStandardStreams();

/// Makes the calling thread's writes to a pipe or socket whose reader has gone
/// fail with an error instead of ending the process with SIGPIPE.
void blockBrokenPipeSignal();

}  // namespace platform
