/*
 * Writes objects whose keys need not be strings as nested arrays. Such an object opens an outer
 * array at once and a two-element inner array for each key, so a member 1 with value true becomes
 * [1,true]. Keys and values go to the same writer, so the calls must come strictly in member
 * order.
 */
#include "vexon/js_visitor.h"

namespace vexon {
namespace {

// Each member becomes a two-element array [key, value] inside an outer array.
class KeyValuePairsVisitor final : public tressel::core::ObjVisitor<void> {
 public:
  KeyValuePairsVisitor(tressel::core::Visitor<void>& writer, int length)
      : writer_(writer), outer_(writer.visitArray(length)) {}

  tressel::core::Visitor<void>& visitKey() override {
    inner_ = writer_.visitArray(2);
    return writer_;
  }
  void visitKeyValue() override { inner_->visitValue(); }
  tressel::core::Visitor<void>& subVisitor() override { return writer_; }
  void visitValue() override {
    inner_->visitValue();
    // The pair must be closed before the outer array counts it as an element; otherwise the
    // separators owed after it would be cleared by the closing bracket.
    inner_->visitEnd();
    outer_->visitValue();
    inner_.reset();
  }
  void visitEnd() override { outer_->visitEnd(); }

 private:
  tressel::core::Visitor<void>& writer_;
  std::unique_ptr<tressel::core::ArrVisitor<void>> outer_;
  std::unique_ptr<tressel::core::ArrVisitor<void>> inner_;
};

}  // namespace

std::unique_ptr<tressel::core::ObjVisitor<void>> JsVisitor::visitObject(int length, bool jsonableKeys) {
  if (jsonableKeys) return visitJsonableObject(length);
  return std::make_unique<KeyValuePairsVisitor>(*this, length);
}

}  // namespace vexon
