/*
 * Gives a profile its text, hash and equality, each taken over the same six fields, so a field
 * added to the struct has to be added to all three.
 */
#include "dirizada/core/profile.h"

#include "dirizada/core/record_equality.h"
#include "dirizada/util/record_hash.h"
#include "platform/record_text.h"

namespace dirizada::core {

using util::RecordHash;

std::string Profile::toString() const {
  return "Profile(" + id + ", " + platform::textOf(activeByDefault) + ", " + activation.toString() + ", " +
         platform::textOf(dependencies) + ", " + platform::textOf(dependencyManagement) + ", " +
         platform::textOf(properties) + ")";
}

std::int32_t Profile::hash() const {
  return RecordHash("Profile")
      .add(id)
      .add(activeByDefault)
      .add(activation)
      .add(dependencies)
      .add(dependencyManagement)
      .add(properties)
      .result();
}

// Entries hold shared pointers, whose own == compares addresses, so the two entry lists go through
// sameValue instead.
bool Profile::operator==(const Profile& other) const {
  return id == other.id && activeByDefault == other.activeByDefault && activation == other.activation &&
         sameValue(dependencies, other.dependencies) && sameValue(dependencyManagement, other.dependencyManagement) &&
         properties == other.properties;
}

}  // namespace dirizada::core
