#pragma once
// The JSON read-writers of the library types the launcher shares with the
// build tool's API. Each is composed from the registry's string or JSON-value
// read-writer, or from record read-writers; the launcher itself exchanges no
// JSON through them.

#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "platform/fs_path.h"
#include "strom/bytes.h"
#include "tressel/core/types.h"
#include "vado/command_result.h"
#include "vado/path.h"
#include "vado/rel_path.h"

namespace brod::api {

/// One frame of a stack trace.
struct StackTraceElement {
  std::string declaringClass;
  std::string methodName;
  std::optional<std::string> fileName;
  std::int32_t lineNumber = 0;

  bool operator==(const StackTraceElement&) const = default;
};

/// A compiled regular expression with the pattern text it was compiled from.
struct CompiledPattern {
  /// Compiles `pattern` without flags; an invalid one raises a PatternSyntaxException.
  static CompiledPattern compile(std::string pattern);

  std::string pattern;
  std::regex regex;
};

template <class T>
using ReadWriterPtr = std::shared_ptr<tressel::core::ReadWriter<T>>;

struct JsonFormatters {
  /// The read-writers, made on first use.
  static const JsonFormatters& instance();

  /// A string: the path's text; reading refuses a text that is not absolute.
  ReadWriterPtr<vado::Path> pathReadWrite;
  /// A string: the relative path's text; reading refuses an absolute text.
  ReadWriterPtr<vado::RelPath> relPathRW;
  /// A string: the "file:" URI of the path made absolute.
  ReadWriterPtr<platform::FsPath> nioPathRW;
  /// A string: the pattern text.
  ReadWriterPtr<CompiledPattern> regexReadWrite;
  /// A string: the bytes in standard Base64 with padding; reading takes it with or without.
  ReadWriterPtr<strom::Bytes> bytesReadWrite;
  /// An object of "command" (strings), "exitCode" and "chunks", each chunk an
  /// object of "stream" ("out" or "err") and "bytes" (Base64).
  ReadWriterPtr<vado::CommandResult> commandResultReadWrite;
  /// An object of "declaringClass", "methodName", "fileName" (an array of no
  /// or one string) and "lineNumber", in this order.
  ReadWriterPtr<StackTraceElement> stackTraceRW;

 private:
  JsonFormatters();
};

}  // namespace brod::api
