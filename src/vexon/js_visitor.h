#pragma once
// The visitor base of the JSON writer. An object whose keys are JSON strings
// is written as an object; one whose keys may be any value is written as an
// array of [key, value] arrays.

#include "tressel/core/visitor.h"

namespace vexon {

class JsVisitor : public tressel::core::Visitor<void> {
 public:
  std::unique_ptr<tressel::core::ObjVisitor<void>> visitObject(int length, bool jsonableKeys) final;

 protected:
  /// Opens an object whose member names arrive as strings.
  virtual std::unique_ptr<tressel::core::ObjVisitor<void>> visitJsonableObject(int length) = 0;
};

}  // namespace vexon
