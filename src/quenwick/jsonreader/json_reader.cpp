// Tokens, scalars, skipping and the read cycle of JsonReader.

#include "quenwick/jsonreader/json_reader.h"

#include <limits>
#include <string>

#include "platform/failure.h"
#include "platform/text.h"

namespace quenwick::jsonreader {
namespace {

constexpr std::string_view kMissingToken = "expected preceding call of 'nextToken()' or 'isNextToken()'";
constexpr std::string_view kMissingMark = "expected preceding call of 'setMark()'";

// Space, line feed, and the two bytes whose OR with 0x04 is 0x0D: carriage return and tab.
bool isWhitespace(std::uint8_t b) { return b == ' ' || b == '\n' || (b | 0x04) == '\r'; }
bool isDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }

}  // namespace

JsonReader::JsonReader() : charBuf_(static_cast<std::size_t>(ReaderConfig{}.preferredCharBufSize)) {}

JsonReader& JsonReader::forThisThread() {
  thread_local JsonReader reader;
  return reader;
}

JsonReader::ReadScope::ReadScope(JsonReader& reader, std::span<const std::uint8_t> input, const ReaderConfig& config)
    : reader_(reader) {
  // Offsets are 32-bit throughout, as in every message they appear in.
  if (input.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw platform::Failure(platform::kIllegalArgumentException, "JSON input is longer than 2147483647 bytes");
  }
  // Only a pointer to the input is kept, so the bytes must outlive the scope. Resetting mark_
  // keeps a mark set in an earlier read from being used on this input.
  reader.buf_ = input.data();
  reader.config_ = config;
  reader.head_ = 0;
  reader.tail_ = static_cast<std::int32_t>(input.size());
  reader.mark_ = -1;
}

JsonReader::ReadScope::~ReadScope() {
  // The reader outlives the read; it must not keep the caller's input in view.
  reader_.buf_ = nullptr;
  auto preferred = static_cast<std::size_t>(reader_.config_.preferredCharBufSize);
  // Swapping with a new vector gives the memory back, which shrinking with resize would not. A
  // buffer no larger than the preferred size is kept for the next read.
  if (reader_.charBuf_.size() > preferred) std::vector<char16_t>(preferred).swap(reader_.charBuf_);
}

// A call of its own because it can raise, which a destructor must not do. It does nothing when the
// config turns the check off.
void JsonReader::ReadScope::finish() {
  if (reader_.config_.checkForEndOfInput && reader_.head_ != reader_.tail_) reader_.endOfInputOrError();
}

// Leaves head_ one past the returned byte, so head_ - 1 is the current token for isCurrentToken,
// rollbackToken and the error reports. If only whitespace remains it raises, with head_ unmoved.
std::uint8_t JsonReader::nextToken() {
  for (std::int32_t p = head_; p < tail_; ++p) {
    std::uint8_t b = buf_[p];
    if (!isWhitespace(b)) {
      head_ = p + 1;
      return b;
    }
  }
  endOfInputError();
}

bool JsonReader::isNextToken(std::uint8_t t) { return nextToken() == t; }

bool JsonReader::isCurrentToken(std::uint8_t t) const {
  if (head_ == 0) illegalState(kMissingToken);
  return buf_[head_ - 1] == t;
}

// Goes back a single byte, not over the whitespace before it, so the following nextToken returns
// the same byte again.
void JsonReader::rollbackToken() {
  if (head_ == 0) illegalState(kMissingToken);
  --head_;
}

void JsonReader::setMark() { mark_ = head_; }

void JsonReader::rollbackToMark() {
  // -1 stands for no mark, since 0 is a valid position. The mark works once: a second rollback
  // needs a new setMark.
  if (mark_ < 0) illegalState(kMissingMark);
  head_ = mark_;
  mark_ = -1;
}

void JsonReader::nextTokenOrError(std::uint8_t t) {
  if (nextToken() != t) tokenError(t, head_ - 1);
}

// The name lasts only until the scratch buffer is written again, by the next string or by an error
// message, so compare or hash it before reading the member's value.
std::int32_t JsonReader::readKeyAsCharBuf() {
  nextTokenOrError('"');
  std::int32_t len = parseString();
  nextTokenOrError(':');
  return len;
}

std::string JsonReader::readKeyAsString() {
  std::int32_t len = readKeyAsCharBuf();
  return platform::fromUtf16(std::u16string_view(charBuf_.data(), static_cast<std::size_t>(len)));
}

// Decodes s one code point at a time and compares its one or two UTF-16 units with the buffer, so
// nothing is allocated. An s that is not valid UTF-8 matches no name. The final test refuses a
// longer name: "id" against a buffered "idx" ends with i = 2 and len = 3.
bool JsonReader::isCharBufEqualsTo(std::int32_t len, std::string_view s) const {
  std::int32_t i = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::optional<char32_t> cp = platform::decodeCodePoint(s, pos);
    if (!cp) return false;
    const platform::Utf16Units form = platform::utf16UnitsOf(*cp);
    for (std::size_t k = 0; k < form.count; ++k, ++i) {
      if (i >= len || charBuf_[static_cast<std::size_t>(i)] != form.units[k]) return false;
    }
  }
  return i == len;
}

std::int32_t JsonReader::charBufToHashCode(std::int32_t len) const {
  // Unsigned, so that overflow wraps as the hash requires; in a signed type it would be undefined.
  // "ab" gives 31 * 97 + 98 = 3105.
  std::uint32_t h = 0;
  for (std::int32_t i = 0; i < len; ++i) h = 31 * h + charBuf_[static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(h);
}

std::string JsonReader::readString(std::optional<std::string> defaultValue) {
  if (nextToken() == '"') {
    std::int32_t len = parseString();
    return platform::fromUtf16(std::u16string_view(charBuf_.data(), static_cast<std::size_t>(len)));
  }
  // An empty default makes readNullOrTokenError raise, so whatever it returns here holds a string.
  return *readNullOrTokenError(std::move(defaultValue), '"');
}

// Expects the value's first byte to be consumed already. The error points at the first byte that
// differs, so "nulx" is reported at the x, but an input with fewer than three bytes after the n is
// reported as ended before they are compared.
void JsonReader::acceptNull(std::string_view error, std::uint8_t token) {
  auto fail = [&](std::int32_t offset) {
    if (token != 0) tokenOrNullError(token, offset);
    decodeErrorAt(error, offset);
  };
  if (buf_[head_ - 1] != 'n') fail(head_ - 1);
  if (head_ + 3 > tail_) endOfInputError();
  static constexpr std::uint8_t kRest[] = {'u', 'l', 'l'};
  for (std::int32_t k = 0; k < 3; ++k) {
    if (buf_[head_ + k] != kRest[k]) fail(head_ + k);
  }
  head_ += 3;
}

bool JsonReader::readBoolean() {
  // At least four bytes must remain, also while whitespace is being passed over.
  for (std::int32_t p = head_;; ++p) {
    if (p + 3 >= tail_) endOfInputError();
    std::uint8_t b = buf_[p];
    std::string_view rest;
    if (b == 't') {
      rest = "rue";
    } else if (b == 'f') {
      // "false" needs one byte more than the four already known to be there.
      if (p + 4 >= tail_) endOfInputError();
      rest = "alse";
    } else if (isWhitespace(b)) {
      continue;
    } else {
      decodeErrorAt("illegal boolean", p);
    }
    head_ = p + 1 + static_cast<std::int32_t>(rest.size());
    for (std::size_t k = 0; k < rest.size(); ++k) {
      std::int32_t at = p + 1 + static_cast<std::int32_t>(k);
      if (buf_[at] != static_cast<std::uint8_t>(rest[k])) decodeErrorAt("illegal boolean", at);
    }
    return b == 't';
  }
}

std::int32_t JsonReader::readInt() { return readInteger<std::int32_t>("value is too large for int"); }

std::int64_t JsonReader::readLong() { return readInteger<std::int64_t>("value is too large for long"); }

// The value is gathered as a negative number, whose range includes the
// smallest value, and negated at the end for a positive one.
template <class T>
T JsonReader::readInteger(std::string_view overflowMessage) {
  std::uint8_t b = nextToken();
  bool negative = b == '-';
  if (negative) {
    if (head_ >= tail_) endOfInputError();
    b = buf_[head_++];
  }
  if (!isDigit(b)) decodeErrorAt("illegal number", head_ - 1);
  // Gathers downwards: 25 goes from -2 to -20 and then to -25.
  T x = -static_cast<T>(b - '0');
  // A leading zero must stand alone: "07" is refused, while "-0" gives 0.
  if (b == '0') {
    if (head_ < tail_ && isDigit(buf_[head_])) decodeErrorAt("illegal number with leading zero", head_ - 1);
    return 0;
  }
  constexpr T kMin = std::numeric_limits<T>::min();
  constexpr T kLimit = kMin / 10;  // below this, ten times the value overflows
  std::int32_t p = head_;
  for (; p < tail_ && isDigit(buf_[p]); ++p) {
    T d = static_cast<T>(buf_[p] - '0');
    // Two tests keep the arithmetic in range, one before the multiplication and one before the
    // subtraction. For int, kLimit is -214748364. With x at that value, x * 10 is -2147483640; a
    // last digit 8 reaches exactly kMin, and a 9 fails the second test.
    if (x < kLimit) decodeErrorAt(overflowMessage, p);
    x *= 10;
    if (x < kMin + d) decodeErrorAt(overflowMessage, p);
    x -= d;
  }
  head_ = p;
  if (p < tail_ && (buf_[p] == '.' || buf_[p] == 'e' || buf_[p] == 'E')) decodeErrorAt("illegal number", p);
  if (negative) return x;
  // The smallest value has no positive counterpart, so "2147483648" fails here as an int although
  // "-2147483648" was returned just above.
  if (x == kMin) decodeErrorAt(overflowMessage, p - 1);
  return -x;
}

// The first byte alone decides the kind of value, and each successful branch leaves head_ just
// after it. Literals are passed over by length and numbers by their character set.
void JsonReader::skip() {
  std::uint8_t b = nextToken();
  std::int32_t p = head_;
  if (b == '"') {
    head_ = skipString(p);
  } else if (isDigit(b) || b == '-') {
    // A number has no closing byte, so reaching the end of the input simply ends it; the other
    // kinds raise there.
    while (p < tail_) {
      std::uint8_t c = buf_[p];
      if (!isDigit(c) && c != '.' && c != 'e' && c != 'E' && c != '-' && c != '+') break;
      ++p;
    }
    head_ = p;
  } else if (b == 'n' || b == 't' || b == 'f') {
    std::int32_t end = p + (b == 'f' ? 4 : 3);
    if (end > tail_) endOfInputError();
    head_ = end;
  } else if (b == '{' || b == '[') {
    skipNested(b, p);
  } else {
    decodeErrorAt("expected value", p - 1);
  }
}

// The position after the closing quotation mark of a string whose content
// starts at `from`; a backslash makes the byte after it ordinary.
std::int32_t JsonReader::skipString(std::int32_t from) {
  for (std::int32_t p = from; p < tail_;) {
    std::uint8_t c = buf_[p];
    if (c == '"') return p + 1;
    // The step of two keeps an escaped quotation mark from ending the string. It may carry p
    // beyond tail_, which ends the loop and raises.
    p += c == '\\' ? 2 : 1;
  }
  endOfInputError();
}

// Matching counts only brackets of the opening kind; the depth bound counts both kinds.
void JsonReader::skipNested(std::uint8_t open, std::int32_t from) {
  const std::uint8_t close = open == '{' ? '}' : ']';
  std::int32_t level = 0;
  // Starts at 1 for the bracket already consumed, so 1024 levels pass and the 1025th opening
  // raises. level starts at 0 because it counts only further brackets of the same kind: in
  // {"a":{}} it rises to 1, falls back to 0, and the last brace then ends the value.
  std::int32_t nesting = 1;
  for (std::int32_t p = from; p < tail_;) {
    std::uint8_t c = buf_[p];
    // Strings are jumped over whole, so that brackets inside them are not counted.
    if (c == '"') {
      p = skipString(p + 1);
      continue;
    }
    if (c == '{' || c == '[') {
      if (++nesting > kMaxNestingDepth) decodeErrorAt(kNestingTooDeep, p);
    } else if (c == '}' || c == ']') {
      --nesting;
    }
    if (c == open) {
      ++level;
    } else if (c == close) {
      if (level == 0) {
        head_ = p + 1;
        return;
      }
      --level;
    }
    ++p;
  }
  endOfInputError();
}

// The result is a copy, so it stays usable after ReadScope has dropped the input.
std::vector<std::uint8_t> JsonReader::readRawValAsBytes() {
  std::int32_t from = head_;
  skip();
  return std::vector<std::uint8_t>(buf_ + from, buf_ + head_);
}

void JsonReader::endOfInputOrError() {
  for (std::int32_t p = head_; p < tail_; ++p) {
    if (!isWhitespace(buf_[p])) decodeErrorAt("expected end of input", p);
  }
  // Moving to the end lets finish() see that nothing remains and skip a second scan.
  head_ = tail_;
}

void JsonReader::illegalState(std::string_view message) {
  throw platform::Failure(platform::kIllegalStateException, std::string(message));
}

}  // namespace quenwick::jsonreader
