/*
 * Builds and compares immutable linked lists of names that share their tails. Lists grow from nil
 * through cons, which computes the hash once. Because the chains end in the one nil node, walking
 * and comparing can rely on pointer identity.
 */
#include "dirizada/maven/custom_list.h"

#include <utility>

#include "platform/failure.h"
#include "platform/text.h"

namespace dirizada::maven {

CustomList::CustomList(Token, std::string head, Ptr tail, std::int32_t hash)
    : head_(std::move(head)), tail_(std::move(tail)), hash_(hash) {}

const CustomList::Ptr& CustomList::nil() {
  // The null tail is what marks this node as empty.
  static const Ptr kNil = std::make_shared<const CustomList>(Token{}, "", nullptr, platform::javaHashCode("Nil"));
  return kNil;
}

CustomList::Ptr CustomList::cons(std::string head, Ptr tail) {
  // 31 * (31 + h) + t with 32-bit wrap-around, done unsigned to stay defined.
  const auto h = static_cast<std::uint32_t>(platform::javaHashCode(head));
  // Read before `tail` is moved away below. For "a" on nil: 31 * (31 + 97) + 78321 = 82289.
  const auto t = static_cast<std::uint32_t>(tail->hash());
  const auto hash = static_cast<std::int32_t>(31u * (31u + h) + t);
  return std::make_shared<const CustomList>(Token{}, std::move(head), std::move(tail), hash);
}

CustomList::Ptr CustomList::fromNames(const std::vector<std::string>& names) {
  Ptr list = nil();
  // Walks backwards because cons adds at the front: {"b", "a"} becomes Cons(b,Cons(a,Nil)).
  for (auto it = names.rbegin(); it != names.rend(); ++it) list = cons(*it, std::move(list));
  return list;
}

const CustomList::Ptr& CustomList::tail() const {
  if (isEmpty()) throw platform::Failure("java.lang.UnsupportedOperationException", "tail of empty list");
  return tail_;
}

std::string CustomList::toString() const {
  if (isEmpty()) return "Nil";
  return "Cons(" + head_ + "," + tail_->toString() + ")";
}

bool CustomList::operator==(const CustomList& other) const {
  const CustomList* a = this;
  const CustomList* b = &other;
  // Stops as soon as both sides reach the same node, be it a shared tail or nil. A shorter list
  // meets nil first and compares unequal.
  while (a != b) {
    if (a->isEmpty() || b->isEmpty() || a->head_ != b->head_) return false;
    a = a->tail_.get();
    b = b->tail_.get();
  }
  return true;
}

}  // namespace dirizada::maven
