#pragma once
// The event protocol through which a value is walked into a writer or a
// reader. A visit returns the visitor's result for the value just seen; what
// that result is belongs to the visitor (the JSON writer hands back its text
// sink, a reader the value it built), so results travel type-erased.
//
// Every `index` is a position in a source text; the walks in this code base
// have no source text and pass -1.

#include <any>
#include <cstdint>
#include <memory>
#include <string_view>

namespace tressel::core {

class ArrVisitor;
class ObjVisitor;

class Visitor {
 public:
  virtual ~Visitor() = default;

  virtual std::any visitNull(int index) = 0;
  virtual std::any visitTrue(int index) = 0;
  virtual std::any visitFalse(int index) = 0;
  virtual std::any visitString(std::string_view text, int index) = 0;
  virtual std::any visitFloat64(double value, int index) = 0;
  virtual std::any visitInt32(std::int32_t value, int index) = 0;
  /// Opens an array; the returned visitor takes its elements and its end.
  virtual std::unique_ptr<ArrVisitor> visitArray(int length, int index) = 0;
  /// Opens an object; `jsonableKeys` false asks for keys that may be any value.
  virtual std::unique_ptr<ObjVisitor> visitObject(int length, bool jsonableKeys, int index) = 0;
};

/// One open array. Per element: walk it into subVisitor(), then visitValue().
class ArrVisitor {
 public:
  virtual ~ArrVisitor() = default;
  virtual Visitor& subVisitor() = 0;
  virtual void visitValue(std::any element, int index) = 0;
  /// Closes the array and gives the result of the whole array.
  virtual std::any visitEnd(int index) = 0;
};

/// One open object. Per member: visitKey(), the name's events into the visitor
/// it returned, visitKeyValue(), the value's events into subVisitor(),
/// visitValue(); after the last member visitEnd().
class ObjVisitor {
 public:
  virtual ~ObjVisitor() = default;
  virtual Visitor& visitKey(int index) = 0;
  virtual void visitKeyValue(std::any key) = 0;
  virtual Visitor& subVisitor() = 0;
  virtual void visitValue(std::any value, int index) = 0;
  virtual std::any visitEnd(int index) = 0;
};

}  // namespace tressel::core
