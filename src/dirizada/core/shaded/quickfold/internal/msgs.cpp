/*
 * Builds, joins and renders lists of lazily computed messages. Joining copies the shared pointers
 * and not the texts, so an item forced through one list is already computed in the others that
 * hold it.
 */
#include "dirizada/core/shaded/quickfold/internal/msgs.h"

#include "dirizada/core/shaded/quickfold/internal/util.h"

namespace dirizada::core::shaded::quickfold::internal {

const Msgs& Msgs::empty() {
  static const Msgs kEmpty;
  return kEmpty;
}

Msgs Msgs::fromFunction(std::function<std::string()> calc) {
  return Msgs({std::make_shared<const Lazy>(std::move(calc))});
}

Msgs Msgs::operator+(const Msgs& right) const {
  if (right.isEmpty()) return *this;
  if (isEmpty()) return right;
  std::vector<Item> joined = value_;
  joined.insert(joined.end(), right.value_.begin(), right.value_.end());
  return Msgs(std::move(joined));
}

std::string Msgs::render() const { return Util::parenthize(value_); }

}  // namespace dirizada::core::shaded::quickfold::internal
