#include "vexon/js_visitor.h"

namespace vexon {
namespace {

// Each member becomes a two-element array [key, value] inside an outer array.
class KeyValuePairsVisitor final : public tressel::core::ObjVisitor {
 public:
  KeyValuePairsVisitor(tressel::core::Visitor& writer, int length, int index)
      : writer_(writer), outer_(writer.visitArray(length, index)) {}

  tressel::core::Visitor& visitKey(int index) override {
    inner_ = writer_.visitArray(2, index);
    return writer_;
  }
  void visitKeyValue(std::any key) override { inner_->visitValue(std::move(key), -1); }
  tressel::core::Visitor& subVisitor() override { return writer_; }
  void visitValue(std::any value, int index) override {
    inner_->visitValue(std::move(value), index);
    outer_->visitValue(inner_->visitEnd(index), index);
    inner_.reset();
  }
  std::any visitEnd(int index) override { return outer_->visitEnd(index); }

 private:
  tressel::core::Visitor& writer_;
  std::unique_ptr<tressel::core::ArrVisitor> outer_;
  std::unique_ptr<tressel::core::ArrVisitor> inner_;
};

}  // namespace

std::unique_ptr<tressel::core::ObjVisitor> JsVisitor::visitObject(int length, bool jsonableKeys, int index) {
  if (jsonableKeys) return visitJsonableObject(length, index);
  return std::make_unique<KeyValuePairsVisitor>(*this, length, index);
}

}  // namespace vexon
