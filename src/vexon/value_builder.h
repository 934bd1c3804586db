#pragma once
// A visitor that builds a JSON value tree from the events it receives; every
// answer holds a ValuePtr. It keeps no state between values, so one instance
// serves any number of readers.

#include "tressel/core/visitor.h"
#include "vexon/value.h"

namespace vexon {

class ValueBuilder final : public tressel::core::Visitor {
 public:
  /// The shared instance.
  static const std::shared_ptr<ValueBuilder>& instance();

  std::any visitNull(int index) override;
  std::any visitTrue(int index) override;
  std::any visitFalse(int index) override;
  std::any visitString(std::string_view text, int index) override;
  std::any visitFloat64(double value, int index) override;
  std::any visitInt32(std::int32_t value, int index) override;
  std::unique_ptr<tressel::core::ArrVisitor> visitArray(int length, int index) override;
  /// Member names that arrive as other kinds of value are named by their compact JSON.
  std::unique_ptr<tressel::core::ObjVisitor> visitObject(int length, bool jsonableKeys, int index) override;
};

}  // namespace vexon
