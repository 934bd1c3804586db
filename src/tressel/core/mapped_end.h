#pragma once
// Container visitors that pass every element on to another container visitor
// and turn its answer for the whole container into an answer of their own:
// how a visitor that wraps another one opens a container.

#include <memory>
#include <type_traits>
#include <utility>

#include "tressel/core/visitor.h"

namespace tressel::core {
namespace mapped_end_detail {

template <class To, class From, class Map>
class Array final : public ArrVisitor<To> {
 public:
  Array(std::unique_ptr<ArrVisitor<From>> inner, Map map) : inner_(std::move(inner)), map_(std::move(map)) {}
  Visitor<void>& subVisitor() override { return inner_->subVisitor(); }
  void visitValue() override { inner_->visitValue(); }
  To visitEnd() override { return map_(inner_->visitEnd()); }

 private:
  std::unique_ptr<ArrVisitor<From>> inner_;
  Map map_;
};

template <class To, class From, class Map>
class Object final : public ObjVisitor<To> {
 public:
  Object(std::unique_ptr<ObjVisitor<From>> inner, Map map) : inner_(std::move(inner)), map_(std::move(map)) {}
  Visitor<void>& visitKey() override { return inner_->visitKey(); }
  void visitKeyValue() override { inner_->visitKeyValue(); }
  Visitor<void>& subVisitor() override { return inner_->subVisitor(); }
  void visitValue() override { inner_->visitValue(); }
  To visitEnd() override { return map_(inner_->visitEnd()); }

 private:
  std::unique_ptr<ObjVisitor<From>> inner_;
  Map map_;
};

}  // namespace mapped_end_detail

/// `inner`, answering `map` of its answer for the whole array.
template <class To, class From, class Map>
std::unique_ptr<ArrVisitor<To>> mapEnd(std::unique_ptr<ArrVisitor<From>> inner, Map map) {
  return std::make_unique<mapped_end_detail::Array<To, From, Map>>(std::move(inner), std::move(map));
}

/// `inner`, answering `map` of its answer for the whole object.
template <class To, class From, class Map>
std::unique_ptr<ObjVisitor<To>> mapEnd(std::unique_ptr<ObjVisitor<From>> inner, Map map) {
  return std::make_unique<mapped_end_detail::Object<To, From, Map>>(std::move(inner), std::move(map));
}

}  // namespace tressel::core
