/*
 * Prints the wrapped text exactly as stored, without quoting or escaping it.
 */
#include "dirizada/core/shaded/origo/name.h"

namespace dirizada::core::shaded::origo {

std::string Name::toString() const { return "Name(" + value + ")"; }

}  // namespace dirizada::core::shaded::origo
