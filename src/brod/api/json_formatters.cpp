/*
 * Builds the JSON read-writers by composition, all at once when the shared instance is
 * constructed. Types with a plain text form are mapped over the registry's string read-writer,
 * command results are records whose readers and writers are joined from the same parts, and stack
 * frames pass through a JSON value tree. Pattern text is scanned for overlong numbers before the
 * standard library compiles it, and both steps report a refusal as the same kind of failure.
 */
#include "brod/api/json_formatters.h"

#include <algorithm>
#include <string_view>

#include "platform/base64.h"
#include "platform/failure.h"
#include "platform/file_uri.h"
#include "platform/numeric.h"
#include "tressel/default.h"
#include "tressel/records.h"
#include "vexon/value.h"

namespace brod::api {
namespace {

using tressel::core::ReadWriter;
using vexon::ValuePtr;
using Chunk = vado::CommandResult::Chunk;

const tressel::Default& registry() { return tressel::Default::instance(); }

// Writing runs toText and then the string writer; reading runs the string reader and then
// fromText, so fromText is where a malformed text has to be refused, by throwing.
template <class T>
ReadWriterPtr<T> asString(std::function<std::string(const T&)> toText, std::function<T(std::string)> fromText) {
  return registry().readwriter<std::string>()->bimap<T>(std::move(toText), std::move(fromText));
}

ReadWriterPtr<Chunk::Stream> streamReadWrite() {
  return asString<Chunk::Stream>(
      [](const Chunk::Stream& stream) { return std::string(stream == Chunk::Stream::Out ? "out" : "err"); },
      [](std::string text) {
        if (text == "out") return Chunk::Stream::Out;
        if (text == "err") return Chunk::Stream::Err;
        // The match is exact, so "OUT" ends here too.
        throw platform::Failure(tressel::kAbort, "expected \"out\" or \"err\" got \"" + text + "\"");
      });
}

ReadWriterPtr<strom::Bytes> bytesAsBase64() {
  return asString<strom::Bytes>([](const strom::Bytes& bytes) { return platform::base64Encode(bytes.array()); },
                                [](std::string text) { return strom::Bytes(platform::base64Decode(text)); });
}

template <class E>
ReadWriterPtr<std::vector<E>> seqOf(const ReadWriterPtr<E>& element) {
  return ReadWriter<std::vector<E>>::join(std::make_shared<tressel::SeqReader<E>>(element),
                                          std::make_shared<tressel::SeqWriter<E>>(element));
}

// Names, read-writers, constructor parameters and getters are paired by position. Swapping the two
// names in one list alone would still compile, but reader and writer would then disagree about the
// JSON.
ReadWriterPtr<Chunk> chunkReadWrite() {
  auto streams = streamReadWrite();
  auto bytes = bytesAsBase64();
  return ReadWriter<Chunk>::join(
      std::make_shared<tressel::RecordReader<Chunk, Chunk::Stream, strom::Bytes>>(
          std::array<std::string, 2>{"stream", "bytes"}, std::tuple(streams, bytes),
          [](Chunk::Stream stream, strom::Bytes data) {
            return Chunk{stream, std::move(data)};
          }),
      std::make_shared<tressel::RecordWriter<Chunk, Chunk::Stream, strom::Bytes>>(
          std::array<std::string, 2>{"stream", "bytes"}, std::tuple(streams, bytes),
          std::tuple([](const Chunk& c) { return c.stream; }, [](const Chunk& c) { return c.bytes; })));
}

ReadWriterPtr<vado::CommandResult> makeCommandResultReadWrite() {
  using vado::CommandResult;
  auto commands = seqOf(registry().readwriter<std::string>());
  auto exitCodes = registry().readwriter<std::int32_t>();
  auto chunks = seqOf(chunkReadWrite());
  // Reader and writer take this one array, so their keys cannot drift apart. A run of "ls" that
  // printed "hi" becomes
  // {"command":["ls"],"exitCode":0,"chunks":[{"stream":"out","bytes":"aGk="}]}.
  const std::array<std::string, 3> names{"command", "exitCode", "chunks"};
  using Reader = tressel::RecordReader<CommandResult, std::vector<std::string>, std::int32_t, std::vector<Chunk>>;
  using Writer = tressel::RecordWriter<CommandResult, std::vector<std::string>, std::int32_t, std::vector<Chunk>>;
  return ReadWriter<CommandResult>::join(
      std::make_shared<Reader>(names, std::tuple(commands, exitCodes, chunks),
                               [](std::vector<std::string> command, std::int32_t exitCode, std::vector<Chunk> output) {
                                 return CommandResult(std::move(command), exitCode, std::move(output));
                               }),
      std::make_shared<Writer>(names, std::tuple(commands, exitCodes, chunks),
                               std::tuple([](const CommandResult& r) { return r.command(); },
                                          [](const CommandResult& r) { return r.exitCode(); },
                                          [](const CommandResult& r) { return r.chunks(); })));
}

ValuePtr stackTraceToValue(const StackTraceElement& element) {
  std::vector<ValuePtr> fileName;
  if (element.fileName) fileName.push_back(vexon::Str::apply(*element.fileName));
  return vexon::Obj::apply({{"declaringClass", vexon::Str::apply(element.declaringClass)},
                            {"methodName", vexon::Str::apply(element.methodName)},
                            {"fileName", vexon::Arr::apply(std::move(fileName))},
                            {"lineNumber", vexon::Num::apply(element.lineNumber)}});
}

// Members are looked up by name, so their order in the JSON does not matter here, unlike in the
// writing direction, which fixes it.
StackTraceElement stackTraceFromValue(const ValuePtr& value) {
  const auto member = [&](const char* name) { return vexon::Value::StringSelector{name}.apply(*value); };
  StackTraceElement element;
  element.declaringClass = member("declaringClass")->str();
  element.methodName = member("methodName")->str();
  // An empty array leaves the file name unset; elements after the first are ignored.
  if (const auto& fileName = member("fileName")->arr(); !fileName.empty()) element.fileName = fileName.front()->str();
  // A JSON number may lie outside the 32-bit range, where a plain cast from floating point would
  // be undefined behaviour.
  element.lineNumber = platform::saturatingInt32(member("lineNumber")->num());
  return element;
}

// Never returning is what lets compile end in a catch block without a return value.
[[noreturn]] void patternSyntaxError(const std::string& description, const std::string& pattern) {
  throw platform::Failure("java.util.regex.PatternSyntaxException", description + "\n" + pattern);
}

// The standard library's compiler sums the digits of a back-reference or
// repeat count in a signed integer without an overflow check. No pattern
// needs more digits than these: a count this large already exceeds its
// state limit.
constexpr std::size_t kMaxNumberDigits = 9;

// Counts the ASCII digits that start at pos; a pos equal to the pattern's length gives 0, so
// callers may pass the index just after the last character.
std::size_t digitsAt(std::string_view pattern, std::size_t pos) {
  std::size_t end = pos;
  while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9') ++end;
  return end - pos;
}

// Walks the pattern once, tracking only escapes and character classes. It compares digit counts,
// not values, so a{0000000001} is refused as well, although its count is 1.
void refuseOverlongNumbers(const std::string& pattern) {
  bool inClass = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      // Escapes are handled before the class state, so that an escaped "]" does not close a class.
      if (digitsAt(pattern, i + 1) > kMaxNumberDigits) patternSyntaxError("Back-reference number too large", pattern);
      // Skips the escaped character, so "\[" opens no class and "\{" starts no repeat. After a
      // trailing backslash this only ends the loop.
      ++i;
    } else if (inClass) {
      // Inside a class "{" and "[" are literals, so [{1234567890}] passes.
      inClass = c != ']';
    } else if (c == '[') {
      inClass = true;
    } else if (c == '{') {
      std::size_t digits = digitsAt(pattern, i + 1);
      std::size_t next = i + 1 + digits;
      // Takes the longer of the two bounds: for a{2,1234567890} the lower has 1 digit and the
      // upper 10, so the pattern is refused.
      if (next < pattern.size() && pattern[next] == ',') digits = std::max(digits, digitsAt(pattern, next + 1));
      if (digits > kMaxNumberDigits) patternSyntaxError("Repeat count too large", pattern);
    }
  }
}

}  // namespace

CompiledPattern CompiledPattern::compile(std::string pattern) {
  // Must come before the regex is built: a signed overflow inside the library is undefined
  // behaviour, not an exception the catch below could turn into a failure.
  refuseOverlongNumbers(pattern);
  try {
    std::regex regex(pattern);
    // The text is moved only once the regex exists, so the handler below still has it whole for
    // its message.
    return CompiledPattern{std::move(pattern), std::move(regex)};
  } catch (const std::regex_error& error) {
    patternSyntaxError(error.what(), pattern);
  }
}

const JsonFormatters& JsonFormatters::instance() {
  // Initialisation of a local static is thread-safe, so concurrent first callers get the same,
  // fully built object.
  static const JsonFormatters formatters;
  return formatters;
}

// The path is made absolute before nioPathRW writes it, so a relative path does not read back
// equal to itself. For patterns only the text is written, and reading compiles it again.
JsonFormatters::JsonFormatters()
    : pathReadWrite(asString<vado::Path>([](const vado::Path& path) { return path.toString(); },
                                         [](std::string text) { return vado::Path::apply(text); })),
      relPathRW(asString<vado::RelPath>([](const vado::RelPath& path) { return path.toString(); },
                                        [](std::string text) { return vado::RelPath::apply(text); })),
      nioPathRW(asString<platform::FsPath>([](const platform::FsPath& path) { return path.toAbsolute().toUri(); },
                                           [](std::string text) { return platform::fsPathFromFileUri(text); })),
      regexReadWrite(
          asString<CompiledPattern>([](const CompiledPattern& p) { return p.pattern; },
                                    [](std::string text) { return CompiledPattern::compile(std::move(text)); })),
      bytesReadWrite(bytesAsBase64()),
      commandResultReadWrite(makeCommandResultReadWrite()),
      stackTraceRW(ReadWriter<ValuePtr>::join(registry().JsValueR(), registry().JsValueW())
                       ->bimap<StackTraceElement>(stackTraceToValue, stackTraceFromValue)) {}

}  // namespace brod::api
