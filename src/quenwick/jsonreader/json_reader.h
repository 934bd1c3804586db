#pragma once
// A pull-style JSON reader over a complete UTF-8 byte array. It builds no
// tree: a codec pulls tokens, member names and scalars and builds its own
// value. Every fault of the input is raised as a JsonReaderException whose
// message ends with the byte offset and a hex dump of the input around it.
//
// Each thread owns one reader (forThisThread), reused by every decode on that
// thread; a decode must not start another decode on the same thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "quenwick/jsonreader/reader_config.h"

namespace quenwick::jsonreader {

/// Skipped values may nest objects and arrays at most this deep; deeper input
/// fails with kNestingTooDeep, so raw values handed to recursive consumers
/// stay bounded.
inline constexpr std::int32_t kMaxNestingDepth = 1024;
inline constexpr std::string_view kNestingTooDeep = "value is nested too deeply";

class JsonReader {
 public:
  JsonReader();
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  /// The calling thread's reader, created on its first use.
  static JsonReader& forThisThread();

  /// Skips whitespace, consumes and returns the next byte.
  std::uint8_t nextToken();
  /// Consumes the next non-whitespace byte and tells whether it is `t`.
  bool isNextToken(std::uint8_t t);
  /// Whether the last consumed byte is `t`.
  bool isCurrentToken(std::uint8_t t) const;
  /// Steps back over the last consumed byte.
  void rollbackToken();
  void setMark();
  /// Returns to the position of setMark and forgets the mark.
  void rollbackToMark();

  /// Reads a quoted member name and its colon; the name stays in the scratch
  /// buffer (see isCharBufEqualsTo) and its length in UTF-16 units is returned.
  std::int32_t readKeyAsCharBuf();
  std::string readKeyAsString();
  /// Whether the first `len` units of the scratch buffer are the UTF-16 form of `s`.
  bool isCharBufEqualsTo(std::int32_t len, std::string_view s) const;
  /// The String.hashCode of the first `len` units of the scratch buffer.
  std::int32_t charBufToHashCode(std::int32_t len) const;

  /// A JSON string; a JSON null gives `defaultValue`, and fails when there is none.
  std::string readString(std::optional<std::string> defaultValue = std::nullopt);
  bool readBoolean();
  std::int32_t readInt();
  std::int64_t readLong();

  /// After a consumed token that starts no expected value: the literal null
  /// gives `defaultValue`, anything else fails with `error`.
  template <class A>
  A readNullOrError(A defaultValue, std::string_view error) {
    acceptNull(error, 0);
    return defaultValue;
  }
  /// As readNullOrError for a value that must start with `t`; a null default
  /// (std::nullopt or an empty optional) fails even on the literal null.
  template <class A>
  A readNullOrTokenError(A defaultValue, std::uint8_t t) {
    if (isNull(defaultValue)) tokenError(t, head_ - 1);
    acceptNull({}, t);
    return defaultValue;
  }

  /// Passes over one complete value of any kind, without validating it.
  void skip();
  /// As skip, returning the bytes passed over, whitespace before the value included.
  std::vector<std::uint8_t> readRawValAsBytes();
  /// Fails unless only whitespace remains.
  void endOfInputOrError();

  /// Raises `message` at the last consumed byte.
  [[noreturn]] void decodeError(std::string_view message);
  [[noreturn]] void objectEndOrCommaError();
  [[noreturn]] void arrayEndOrCommaError();
  /// Raises "duplicated field" with the name of length `len` still in the scratch buffer.
  [[noreturn]] void duplicatedKeyError(std::int32_t len);
  [[noreturn]] void requiredFieldError(std::string_view reqField);

  /// The scratch buffer's length in UTF-16 units.
  std::int32_t charBufLength() const { return static_cast<std::int32_t>(charBuf_.size()); }

  /// One read of a whole input: starts it, and on leaving (also by an error)
  /// drops the input and shrinks the scratch buffer.
  class ReadScope {
   public:
    ReadScope(JsonReader& reader, std::span<const std::uint8_t> input, const ReaderConfig& config = {});
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
    /// After the top-level value: only whitespace may follow.
    void finish();

   private:
    JsonReader& reader_;
  };

 private:
  template <class A>
  static bool isNull(const A& value) {
    if constexpr (std::is_same_v<A, std::nullopt_t>) {
      return true;
    } else if constexpr (requires { value.has_value(); }) {
      return !value.has_value();
    } else {
      return false;
    }
  }

  template <class T>
  T readInteger(std::string_view overflowMessage);
  /// Consumes "ull" after a current 'n'; fails with `error`, or with the
  /// token-or-null error of `token` when it is not 0.
  void acceptNull(std::string_view error, std::uint8_t token);
  void nextTokenOrError(std::uint8_t t);
  std::int32_t skipString(std::int32_t from);
  void skipNested(std::uint8_t open, std::int32_t from);

  // String decoding: both return the decoded length and leave head_ after the closing quote.
  std::int32_t parseString();
  std::int32_t parseEncodedString(std::int32_t i, std::int32_t p);
  std::int32_t hexEscape(std::int32_t at);
  void ensureRoom(std::size_t units);

  // Message composition in the scratch buffer; each returns the index after what it wrote.
  std::int32_t appendString(std::string_view utf8, std::int32_t i);
  std::int32_t appendChar(char16_t c, std::int32_t i);
  std::int32_t appendChars(std::string_view ascii, std::int32_t i);
  std::int32_t prependString(std::string_view ascii, std::int32_t i);
  std::int32_t appendHexByte(std::uint8_t b, std::int32_t i);
  std::int32_t putHexInt(std::uint32_t value, std::int32_t i);
  std::int32_t appendHexOffset(std::int32_t offset, std::int32_t i);
  std::int32_t appendHexDump(std::int32_t pos, std::int32_t i);

  [[noreturn]] void raiseComposed(std::int32_t i, std::int32_t offset);
  [[noreturn]] void decodeErrorAt(std::string_view message, std::int32_t offset);
  [[noreturn]] void endOfInputError();
  [[noreturn]] void tokenError(std::uint8_t t, std::int32_t offset);
  [[noreturn]] void tokenOrNullError(std::uint8_t t, std::int32_t offset);
  [[noreturn]] void hexDigitError(std::int32_t from);
  [[noreturn]] void malformedBytesError(std::span<const std::uint8_t> bytes, std::int32_t offset);
  [[noreturn]] static void illegalState(std::string_view message);

  const std::uint8_t* buf_ = nullptr;
  std::int32_t head_ = 0;
  std::int32_t tail_ = 0;
  std::int32_t mark_ = -1;
  std::vector<char16_t> charBuf_;
  ReaderConfig config_;
};

}  // namespace quenwick::jsonreader
