/*
 * Checks the JSON form of paths, patterns, bytes, stack trace elements and command results, in
 * both directions. Writing goes either into a StringRenderer, for exact text, or into the
 * ValueBuilder, for a tree. Reading walks a hand-built or written tree into the format, so no JSON
 * parser takes part. Failure cases compare the reported text, which begins with the failure's type
 * name.
 */
#include "brod/api/json_formatters.h"

#include <gtest/gtest.h>

#include "support/failure_text.h"
#include "support/native_path.h"
#include "vexon/string_renderer.h"
#include "vexon/value.h"
#include "vexon/value_builder.h"

namespace brod::api {
namespace {

using vexon::Arr;
using vexon::Num;
using vexon::Obj;
using vexon::Str;
using vexon::ValuePtr;

const JsonFormatters& formats() { return JsonFormatters::instance(); }

template <class T>
std::string written(const ReadWriterPtr<T>& format, const T& value) {
  // A new renderer per call with the default settings, so the text is compact and holds this value
  // alone.
  vexon::StringRenderer renderer;
  format->write(renderer, value);
  return renderer.text();
}

template <class T>
T readFrom(const ReadWriterPtr<T>& format, const ValuePtr& value) {
  // The format is itself a visitor: the tree sends it events and returns its answer.
  return value->transform(*format);
}

template <class T>
ValuePtr asValue(const ReadWriterPtr<T>& format, const T& value) {
  // Writes into the tree builder instead of text, which lets a round trip feed the result straight
  // to readFrom.
  return format->write(*vexon::ValueBuilder::instance(), value);
}

using testing_support::failureText;
using testing_support::nativePath;

// A JSON string of the text (only a backslash needs escaping in these).
std::string jsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) json += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return json + "\"";
}

TEST(JsonFormatters, PathsAreStrings) {
  EXPECT_EQ(written(formats().pathReadWrite, vado::Path::apply("/opt/x")), jsonString(nativePath("/opt/x")));
  EXPECT_EQ(readFrom(formats().pathReadWrite, Str::apply("/opt/./x")), vado::Path::apply("/opt/x"));
  // Only the end of the message is compared; the type name and the spelling of the path before it
  // are left open.
  EXPECT_TRUE(
      failureText([] { readFrom(formats().pathReadWrite, Str::apply("x/y")); }).ends_with(" is not an absolute path"));
  EXPECT_EQ(failureText([] { readFrom(formats().pathReadWrite, Num::apply(1)); }),
            "tressel.core.Abort: expected string got number");

  EXPECT_EQ(written(formats().relPathRW, vado::RelPath::apply("../a/b")), R"("../a/b")");
  EXPECT_EQ(readFrom(formats().relPathRW, Str::apply("../a")), vado::RelPath::apply("../a"));
  EXPECT_TRUE(
      failureText([] { readFrom(formats().relPathRW, Str::apply("/abs")); }).ends_with(" is not a relative path"));
}

TEST(JsonFormatters, PlatformPathsAreFileUrisOfTheAbsolutePath) {
  // "file:///C:/no/such/a%20b" on Windows.
  const std::string drive = testing_support::kWindowsPaths ? "/" + nativePath("/").substr(0, 2) : "";
  EXPECT_EQ(written(formats().nioPathRW, platform::FsPath::parse("/no/such/a b")),
            "\"file://" + drive + "/no/such/a%20b\"");
  // A relative path is written as an absolute URI, so the expected text depends on where the test
  // runs and has to be computed.
  const std::string workingDirectory = platform::FsPath::parse("rel").toAbsolute().text();
  EXPECT_EQ(written(formats().nioPathRW, platform::FsPath::parse("rel")),
            "\"" + platform::FsPath::parse(workingDirectory).toUri() + "\"");
  EXPECT_EQ(readFrom(formats().nioPathRW, Str::apply("file:///a%20b/c")).text(),
            testing_support::nativeSeparators("/a b/c"));
  EXPECT_EQ(failureText([] { readFrom(formats().nioPathRW, Str::apply("http://host/x")); }),
            "java.lang.IllegalArgumentException: URI scheme is not \"file\"");
}

TEST(JsonFormatters, PatternsAreTheirText) {
  const CompiledPattern pattern = readFrom(formats().regexReadWrite, Str::apply("a+b"));
  EXPECT_TRUE(std::regex_match("aab", pattern.regex));
  EXPECT_EQ(written(formats().regexReadWrite, pattern), R"("a+b")");
  // An unclosed group can't be compiled, and the reader reports that under the Java exception
  // name.
  EXPECT_TRUE(failureText([] {
                readFrom(formats().regexReadWrite, Str::apply("("));
              }).starts_with("java.util.regex.PatternSyntaxException: "));
}

// The standard library's compiler would overflow a signed integer summing
// these numbers' digits.
TEST(JsonFormatters, PatternsRefuseOverlongNumbers) {
  // Twenty sevens are about 7.8e19, too large even for an unsigned 64-bit integer.
  const std::string digits(20, '7');
  // Covers the places where a pattern holds a number: a back reference without and with a group,
  // and the lower and upper bound of a repetition.
  for (const std::string& pattern : {"\\" + digits, "(a)\\" + digits, "a{" + digits + "}", "a{1," + digits + "}"}) {
    EXPECT_TRUE(
        failureText([&] { CompiledPattern::compile(pattern); }).starts_with("java.util.regex.PatternSyntaxException: "))
        << pattern;
  }
  // The same digits are plain characters inside brackets or after an escaped backslash, so they
  // must still compile, as must short numbers in the refused positions.
  for (const std::string& pattern :
       {"[{" + digits + "}]", "\\\\" + digits, std::string("a{2,3}"), std::string("(a)\\1")}) {
    EXPECT_NO_THROW(CompiledPattern::compile(pattern)) << pattern;
  }
}

TEST(JsonFormatters, BytesAreBase64) {
  // The bits 11111011 11101111 split into 62, 62 and 60, which are "+", "+" and "8" in the
  // standard alphabet; one "=" pads the group.
  EXPECT_EQ(written(formats().bytesReadWrite, strom::Bytes({0xfb, 0xef})), R"("++8=")");
  // The padding may be missing when reading: "Zm8" gives the same two bytes as "Zm8=".
  EXPECT_EQ(readFrom(formats().bytesReadWrite, Str::apply("Zm8")), strom::Bytes({'f', 'o'}));
  // 2d is the hexadecimal code of "-", which belongs to the URL-safe alphabet and is refused here.
  EXPECT_EQ(failureText([] { readFrom(formats().bytesReadWrite, Str::apply("Zm9v-")); }),
            "java.lang.IllegalArgumentException: Illegal base64 character 2d");
}

TEST(JsonFormatters, StackTraceElements) {
  const StackTraceElement withoutFile{"a.B", "run", std::nullopt, -2};
  // An optional file name is written as an array: empty when there is none, which keeps the member
  // present.
  EXPECT_EQ(written(formats().stackTraceRW, withoutFile),
            R"({"declaringClass":"a.B","methodName":"run","fileName":[],"lineNumber":-2})");
  EXPECT_EQ(readFrom(formats().stackTraceRW, asValue(formats().stackTraceRW, withoutFile)), withoutFile);

  const StackTraceElement withFile{"a.B", "run", "B.scala", 12};
  EXPECT_EQ(readFrom(formats().stackTraceRW, asValue(formats().stackTraceRW, withFile)), withFile);

  // Builds an element with a chosen line number. Its file name array has two entries, to show
  // below that the first is used and the rest ignored.
  const auto element = [](ValuePtr lineNumber) {
    return Obj::apply({{"declaringClass", Str::apply("C")},
                       {"methodName", Str::apply("m")},
                       {"fileName", Arr::apply({Str::apply("F.java"), Str::apply("ignored")})},
                       {"lineNumber", lineNumber}});
  };
  // A JSON number is a double, so it has to be narrowed: the fraction is cut off, 7.9 to 7, and a
  // number out of range stops at the limit, 1e10 at 2147483647.
  EXPECT_EQ(readFrom(formats().stackTraceRW, element(Num::apply(7.9))).lineNumber, 7);
  EXPECT_EQ(readFrom(formats().stackTraceRW, element(Num::apply(1e10))).lineNumber, 2147483647);
  EXPECT_EQ(readFrom(formats().stackTraceRW, element(Num::apply(7))).fileName, "F.java");
  // The data is shown as compact JSON, so the quotes around 7 reveal that it was a string.
  EXPECT_EQ(failureText([&] { readFrom(formats().stackTraceRW, element(Str::apply("7"))); }),
            R"(vexon.Value$InvalidData: Expected vexon.Num (data: "7"))");
  // declaringClass is found, so the report names methodName, the next one missing, and says
  // nothing of the members after it.
  EXPECT_EQ(failureText([] {
              readFrom(formats().stackTraceRW, Obj::apply({{"declaringClass", Str::apply("C")}}));
            }),
            "java.util.NoSuchElementException: key not found: methodName");
}

TEST(JsonFormatters, CommandResultsAreRecordsOfTheirThreeFields) {
  using Chunk = vado::CommandResult::Chunk;
  // The second chunk is empty on purpose: it must be kept as a chunk with empty text, not dropped.
  const vado::CommandResult result(
      {"ls", "-l"}, 2,
      {Chunk{Chunk::Stream::Out, strom::Bytes({'h', 'i'})}, Chunk{Chunk::Stream::Err, strom::Bytes({})}});
  const auto& format = formats().commandResultReadWrite;
  EXPECT_EQ(
      written(format, result),
      R"({"command":["ls","-l"],"exitCode":2,"chunks":[{"stream":"out","bytes":"aGk="},{"stream":"err","bytes":""}]})");
  EXPECT_EQ(readFrom(format, asValue(format, result)), result);

  // Unlike the stack trace reader, this one lists the missing members together. The unknown member
  // "extra" causes no complaint of its own.
  EXPECT_EQ(failureText([&] {
              readFrom(format, Obj::apply({{"command", Arr::apply()}, {"extra", Num::apply(1)}}));
            }),
            "tressel.core.Abort: missing members: exitCode, chunks");
  EXPECT_EQ(failureText([&] {
              readFrom(format, Obj::apply({{"command", Arr::apply()},
                                           {"exitCode", Num::apply(0)},
                                           {"chunks", Arr::apply({Obj::apply({{"stream", Str::apply("tty")},
                                                                              {"bytes", Str::apply("")}})})}}));
            }),
            R"(tressel.core.Abort: expected "out" or "err" got "tty")");
  EXPECT_EQ(failureText([&] { readFrom(format, Arr::apply()); }), "tressel.core.Abort: expected dictionary got array");
}

}  // namespace
}  // namespace brod::api
