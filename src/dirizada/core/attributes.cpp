/*
 * Builds the hash from the type text, then the classifier text, and the text form from their own
 * toString.
 */
#include "dirizada/core/attributes.h"

#include "dirizada/util/record_hash.h"

namespace dirizada::core {

using util::RecordHash;

std::int32_t Attributes::hashCode() const {
  return RecordHash("Attributes").text(type_.value()).text(classifier_.value()).result();
}

std::string Attributes::toString() const {
  return "Attributes(" + type_.toString() + ", " + classifier_.toString() + ")";
}

}  // namespace dirizada::core
