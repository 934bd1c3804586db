#pragma once
// A visitor that builds a JSON value tree from the events it receives and
// answers each value with its tree. It keeps no state between values, so one
// instance serves any number of readers.

#include "tressel/core/visitor.h"
#include "vexon/value.h"

namespace vexon {

class ValueBuilder final : public tressel::core::Visitor<ValuePtr> {
 public:
  /// The shared instance.
  static const std::shared_ptr<ValueBuilder>& instance();

  ValuePtr visitNull() override;
  ValuePtr visitTrue() override;
  ValuePtr visitFalse() override;
  ValuePtr visitString(std::string_view text) override;
  ValuePtr visitFloat64(double value) override;
  ValuePtr visitInt32(std::int32_t value) override;
  std::unique_ptr<tressel::core::ArrVisitor<ValuePtr>> visitArray(int length) override;
  /// Member names that arrive as other kinds of value are named by their compact JSON.
  std::unique_ptr<tressel::core::ObjVisitor<ValuePtr>> visitObject(int length, bool jsonableKeys) override;
};

}  // namespace vexon
