#pragma once
// The event protocol through which a value is walked into a writer or a
// reader. A Visitor<R> answers an R for each complete value it is walked
// through: a reader the value it built, a value builder the tree. The JSON
// writer is a Visitor<void>: its text goes to its sink, and it answers nothing.
//
// The elements of a container are walked into a Visitor<void> that the
// container hands out; whatever that element visitor answers stays with the
// container (a typed container keeps it with a Capture, capture.h), so the
// walker needs to know no element's type.

#include <cstdint>
#include <memory>
#include <string_view>

namespace tressel::core {

template <class R>
class ArrVisitor;
template <class R>
class ObjVisitor;

template <class R>
class Visitor {
 public:
  virtual ~Visitor() = default;

  virtual R visitNull() = 0;
  virtual R visitTrue() = 0;
  virtual R visitFalse() = 0;
  virtual R visitString(std::string_view text) = 0;
  virtual R visitFloat64(double value) = 0;
  virtual R visitInt32(std::int32_t value) = 0;
  /// Opens an array; the returned visitor takes its elements and its end.
  virtual std::unique_ptr<ArrVisitor<R>> visitArray(int length) = 0;
  /// Opens an object; `jsonableKeys` false asks for keys that may be any value.
  virtual std::unique_ptr<ObjVisitor<R>> visitObject(int length, bool jsonableKeys) = 0;
};

/// One open array. Per element: walk it into subVisitor(), then visitValue().
template <class R>
class ArrVisitor {
 public:
  virtual ~ArrVisitor() = default;
  virtual Visitor<void>& subVisitor() = 0;
  /// The element just walked into subVisitor() is complete.
  virtual void visitValue() = 0;
  /// Closes the array and gives the answer for the whole array.
  virtual R visitEnd() = 0;
};

/// One open object. Per member: the name's events into visitKey(), then
/// visitKeyValue(), the value's events into subVisitor(), then visitValue();
/// after the last member visitEnd().
template <class R>
class ObjVisitor {
 public:
  virtual ~ObjVisitor() = default;
  virtual Visitor<void>& visitKey() = 0;
  /// The name just walked into visitKey()'s visitor is complete.
  virtual void visitKeyValue() = 0;
  virtual Visitor<void>& subVisitor() = 0;
  /// The value just walked into subVisitor() is complete.
  virtual void visitValue() = 0;
  virtual R visitEnd() = 0;
};

}  // namespace tressel::core
