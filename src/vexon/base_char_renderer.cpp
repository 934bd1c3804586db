/*
 * Writes JSON text from visitor calls. Each value first pays the separators owed by earlier calls,
 * then adds its own text to the shared character buffer, and finally offers that buffer to the
 * output string. Array and object writers hold no text of their own: they hand the renderer back
 * as the visitor for nested values and only set its flags. This works only if visitValue follows
 * each element and visitEnd closes each container, innermost first.
 */
#include "vexon/base_char_renderer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/failure.h"
#include "tressel/core/render_utils.h"
#include "vexon/double_to_decimal_char.h"

namespace vexon {
namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int decimalDigits(std::int32_t value) {
  // Counted on the magnitude as an unsigned value, so INT32_MIN needs no care.
  std::uint32_t magnitude = value < 0 ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // Starting at 1 gives zero its one digit; 1234 shrinks to 123, 12 and 1, giving 4.
  int digits = 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

class BaseCharRenderer::ArrayWriter final : public tressel::core::ArrVisitor<void> {
 public:
  explicit ArrayWriter(BaseCharRenderer& writer) : writer_(writer) {}
  tressel::core::Visitor<void>& subVisitor() override { return writer_; }
  void visitValue() override {
    // An element that wrote itself has already cleared the flags, so this adds nothing then. The
    // comma and line break set next are paid by the following element, or settled by
    // closeContainer.
    writer_.flushBuffer();
    writer_.commaBuffered_ = true;
    writer_.indentBuffered_ = true;
  }
  void visitEnd() override { writer_.closeContainer(']'); }

 private:
  BaseCharRenderer& writer_;
};

class BaseCharRenderer::ObjectWriter final : public tressel::core::ObjVisitor<void> {
 public:
  explicit ObjectWriter(BaseCharRenderer& writer) : writer_(writer) {}
  // The name is written by the writer itself: after the owed comma and
  // indentation comes the owed opening quote, and visitKeyValue closes it, so
  // a name that arrives as another kind of value is quoted too.
  tressel::core::Visitor<void>& visitKey() override {
    writer_.quoteBuffered_ = true;
    writer_.visitingKey_ = true;
    return writer_;
  }
  void visitKeyValue() override {
    writer_.charBuilder_.append('"');
    writer_.visitingKey_ = false;
    writer_.charBuilder_.append(':');
    // Indent 0 counts as an indented layout too: it gets this space and line breaks, but no
    // leading spaces.
    if (writer_.indent_ != -1) writer_.charBuilder_.append(' ');
  }
  tressel::core::Visitor<void>& subVisitor() override { return writer_; }
  void visitValue() override {
    writer_.commaBuffered_ = true;
    writer_.indentBuffered_ = true;
  }
  void visitEnd() override { writer_.closeContainer('}'); }

 private:
  BaseCharRenderer& writer_;
};

BaseCharRenderer::BaseCharRenderer(std::string& out, int indent, bool escapeUnicode)
    : out_(out), indent_(indent), escapeUnicode_(escapeUnicode) {
  if (indent < -1) {
    throw platform::Failure(platform::kIllegalArgumentException,
                            "indent must be -1 (compact) or a number of spaces, not " + std::to_string(indent));
  }
}

void BaseCharRenderer::visitNull() {
  flushBuffer();
  appendFixed("null");
  flushCharBuilder();
}

void BaseCharRenderer::visitTrue() {
  flushBuffer();
  appendFixed("true");
  flushCharBuilder();
}

void BaseCharRenderer::visitFalse() {
  flushBuffer();
  appendFixed("false");
  flushCharBuilder();
}

void BaseCharRenderer::visitString(std::string_view text) {
  flushBuffer();
  // The last argument is false for a key, whose quotes come from flushBuffer and visitKeyValue.
  tressel::core::escapeChar(charBuilder_, text, escapeUnicode_, !visitingKey_);
  flushCharBuilder();
}

void BaseCharRenderer::visitFloat64(double value) {
  if (std::isinf(value)) return visitString(value > 0 ? "Infinity" : "-Infinity");
  if (std::isnan(value)) return visitString("NaN");
  // Range checks come before each conversion: out of range it would be undefined.
  if (value >= -2147483648.0 && value < 2147483648.0) {
    const auto asInt = static_cast<std::int32_t>(value);
    // A whole value takes the integer route, so 3.0 is written as 3. Negative zero compares equal
    // to 0 and is written as 0, without its sign.
    if (asInt == value) return visitInt32(asInt);
  }
  flushBuffer();
  // Whole values beyond 32 bits but within 64 keep plain digits: 1e10 becomes 10000000000, while
  // 1e19 is too large and becomes 1.0E19.
  if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 && std::trunc(value) == value) {
    writeInt64(static_cast<long long>(value));
  } else {
    // The formatter writes straight into the buffer and checks no bounds, so the room must exist
    // before the pointer is taken. Zeros, infinities and NaN were handled above, so it always
    // writes digits here.
    charBuilder_.ensureLength(DoubleToDecimalChar::kMaxChars);
    DoubleToDecimalChar formatter(charBuilder_.data() + charBuilder_.length());
    formatter.toDecimal(value);
    charBuilder_.advance(formatter.length());
  }
  flushCharBuilder();
}

void BaseCharRenderer::visitInt32(std::int32_t value) {
  flushBuffer();
  const int length = decimalDigits(value) + (value < 0 ? 1 : 0);
  charBuilder_.ensureLength(length);
  char* start = charBuilder_.data() + charBuilder_.length();
  char* at = start + length;
  // Digits from the right, two per division, on the non-positive magnitude so
  // that -2147483648 needs no special case.
  std::int32_t rest = value < 0 ? value : -value;
  // For 705, rest starts at -705; the pair 5 writes "05" and rest becomes -7, which the
  // single-digit step below writes as '7'.
  while (rest <= -10) {
    const std::int32_t pair = -(rest % 100);
    rest /= 100;
    *--at = kDigitPairs[2 * pair + 1];
    *--at = kDigitPairs[2 * pair];
  }
  if (rest < 0) *--at = static_cast<char>('0' - rest);
  if (value < 0) *--at = '-';
  // Zero passes both steps above without output, yet its length was counted as 1.
  if (value == 0) *--at = '0';
  charBuilder_.advance(length);
  flushCharBuilder();
}

std::unique_ptr<tressel::core::ArrVisitor<void>> BaseCharRenderer::visitArray(int) {
  openContainer('[');
  return std::make_unique<ArrayWriter>(*this);
}

std::unique_ptr<tressel::core::ObjVisitor<void>> BaseCharRenderer::visitJsonableObject(int) {
  openContainer('{');
  return std::make_unique<ObjectWriter>(*this);
}

void BaseCharRenderer::openContainer(char bracket) {
  // The owed line break must be rendered before depth_ grows, so that the bracket sits at the
  // parent's level. Only an indentation is owed afterwards, so the first element gets no comma.
  flushBuffer();
  charBuilder_.append(bracket);
  ++depth_;
  indentBuffered_ = true;
}

void BaseCharRenderer::closeContainer(char bracket) {
  // Lowered first for two reasons: the closing bracket lines up with the line that opened the
  // container, and closing the outermost one brings depth_ to 0, which makes flushCharBuilder
  // empty the buffer.
  --depth_;
  // Both flags are set only when at least one element was written, so an
  // empty container stays "[]" or "{}" in every layout.
  if (indentBuffered_ && commaBuffered_) renderIndent();
  indentBuffered_ = false;
  commaBuffered_ = false;
  charBuilder_.append(bracket);
  flushCharBuilder();
}

void BaseCharRenderer::flushBuffer() {
  // The order is that of the text: comma, line break, then a key's opening quote. Each flag is
  // cleared as it is paid, so a second flush writes nothing.
  if (commaBuffered_) {
    commaBuffered_ = false;
    charBuilder_.append(',');
  }
  if (indentBuffered_) {
    indentBuffered_ = false;
    renderIndent();
  }
  if (quoteBuffered_) {
    quoteBuffered_ = false;
    charBuilder_.append('"');
  }
}

void BaseCharRenderer::renderIndent() {
  if (indent_ == -1) return;
  // With indent 2 at depth 3 this is 6 spaces, and 7 characters with the line break.
  const std::size_t spaces = static_cast<std::size_t>(indent_) * static_cast<std::size_t>(depth_);
  charBuilder_.ensureLength(spaces + 1);
  char* at = charBuilder_.data() + charBuilder_.length();
  at[0] = '\n';
  std::memset(at + 1, ' ', spaces);
  charBuilder_.advance(static_cast<std::int32_t>(spaces + 1));
}

void BaseCharRenderer::flushCharBuilder() { charBuilder_.writeOutToIfLongerThan(out_, depth_ == 0 ? 0 : 1000); }

void BaseCharRenderer::appendFixed(std::string_view text) {
  charBuilder_.ensureLength(text.size());
  std::memcpy(charBuilder_.data() + charBuilder_.length(), text.data(), text.size());
  charBuilder_.advance(static_cast<std::int32_t>(text.size()));
}

void BaseCharRenderer::writeInt64(long long value) {
  // Exactly enough for the longest value, -9223372036854775808: a sign and 19 digits. No
  // terminator is written.
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  appendFixed(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace vexon
