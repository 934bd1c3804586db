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
  /// line, indented n spaces per level; any other indent is refused. Every
  /// visit answers a pointer to `out`.
  BaseCharRenderer(std::string& out, int indent, bool escapeUnicode);

  std::any visitNull(int index) override;
  std::any visitTrue(int index) override;
  std::any visitFalse(int index) override;
  std::any visitString(std::string_view text, int index) override;
  /// Infinities and NaN as the strings "Infinity", "-Infinity" and "NaN";
  /// values that are 32- or 64-bit integers without a fraction; the rest as
  /// their shortest decimal text.
  std::any visitFloat64(double value, int index) override;
  std::any visitInt32(std::int32_t value, int index) override;
  std::unique_ptr<tressel::core::ArrVisitor> visitArray(int length, int index) override;

  int indent() const { return indent_; }
  bool escapeUnicode() const { return escapeUnicode_; }

 protected:
  std::unique_ptr<tressel::core::ObjVisitor> visitJsonableObject(int length, int index) override;

 private:
  class ArrayWriter;
  class ObjectWriter;

  std::any result() { return &out_; }
  void flushBuffer();
  void renderIndent();
  void flushCharBuilder();
  void appendFixed(std::string_view text);
  void writeInt64(long long value);
  void openContainer(char bracket);
  std::any closeContainer(char bracket);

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
