#pragma once
// The JSON writer: turns visitor events into JSON text, compact or indented.
// Output gathers in a character buffer and reaches the text sink whenever a
// top-level value completes, and inside containers once more than 1000
// characters are pending. Separators are owed rather than written ahead, so a
// comma or line break appears only when a further element actually follows.

#include <string>

#include "tressel/core/char_builder.h"
#include "vexon/js_visitor.h"

namespace vexon {

class BaseCharRenderer : public JsVisitor {
 public:
  /// `indent` -1 writes compact text, n >= 0 puts each element on its own
  /// line, indented n spaces per level; any other indent is refused.
  BaseCharRenderer(std::string& out, int indent, bool escapeUnicode);

  void visitNull() override;
  void visitTrue() override;
  void visitFalse() override;
  void visitString(std::string_view text) override;
  /// Infinities and NaN as the strings "Infinity", "-Infinity" and "NaN";
  /// values that are 32- or 64-bit integers without a fraction; the rest as
  /// their shortest decimal text.
  void visitFloat64(double value) override;
  void visitInt32(std::int32_t value) override;
  std::unique_ptr<tressel::core::ArrVisitor<void>> visitArray(int length) override;

  int indent() const { return indent_; }
  bool escapeUnicode() const { return escapeUnicode_; }

 protected:
  std::unique_ptr<tressel::core::ObjVisitor<void>> visitJsonableObject(int length) override;

 private:
  class ArrayWriter;
  class ObjectWriter;

  void flushBuffer();
  void renderIndent();
  void flushCharBuilder();
  void appendFixed(std::string_view text);
  void writeInt64(long long value);
  void openContainer(char bracket);
  void closeContainer(char bracket);

  std::string& out_;
  int indent_;
  bool escapeUnicode_;
  tressel::core::CharBuilder charBuilder_;
  int depth_ = 0;
  bool visitingKey_ = false;
  bool commaBuffered_ = false;
  bool indentBuffered_ = false;
  bool quoteBuffered_ = false;
};

}  // namespace vexon
