/*
 * Opens the delegate's array or object and wraps it, so that elements still reach the delegate's
 * container while its answer at visitEnd() passes through the owner's mapResult(), just as a
 * primitive's answer does.
 */
#include "tressel/core/types.h"

namespace tressel::core::types_detail {

std::unique_ptr<ArrVisitor> Forwarding::visitArray(int length, int index) {
  return std::make_unique<MappedArray>(delegate().visitArray(length, index), *this);
}

std::unique_ptr<ObjVisitor> Forwarding::visitObject(int length, bool jsonableKeys, int index) {
  return std::make_unique<MappedObject>(delegate().visitObject(length, jsonableKeys, index), *this);
}

std::any MappedArray::visitEnd(int index) { return owner_.mapResult(inner_->visitEnd(index)); }

std::any MappedObject::visitEnd(int index) { return owner_.mapResult(inner_->visitEnd(index)); }

}  // namespace tressel::core::types_detail
