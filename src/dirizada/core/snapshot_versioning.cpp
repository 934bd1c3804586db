/*
 * Text form, hash and equality for snapshot version records. Each method goes through the fields
 * in a fixed order, and the printed text nests the text forms of the fields inside the record's
 * own name.
 */
#include "dirizada/core/snapshot_versioning.h"

#include "dirizada/util/record_hash.h"
#include "platform/record_text.h"

namespace dirizada::core {

using util::RecordHash;

using platform::textOf;

std::string SnapshotVersion::toString() const {
  return "SnapshotVersion(" + classifier.toString() + ", " + extension.toString() + ", " + value0.toString() + ", " +
         textOf(updated) + ")";
}

std::int32_t SnapshotVersion::hash() const {
  return RecordHash("SnapshotVersion").add(classifier).add(extension).add(value0).add(updated).result();
}

std::string SnapshotVersioning::toString() const {
  return "SnapshotVersioning(" + module->toString() + ", " + version0.toString() + ", " + latest0.toString() + ", " +
         release0.toString() + ", " + timestamp + ", " + textOf(buildNumber) + ", " + textOf(localCopy) + ", " +
         textOf(lastUpdated) + ", " + textOf(snapshotVersions) + ")";
}

// Covers the same nine fields as operator==. A field added to one belongs in the other too, or
// equal records could end up with different hashes.
std::int32_t SnapshotVersioning::hash() const {
  return RecordHash("SnapshotVersioning")
      .add(module)
      .add(version0)
      .add(latest0)
      .add(release0)
      .add(timestamp)
      .add(buildNumber)
      .add(localCopy)
      .add(lastUpdated)
      .add(snapshotVersions)
      .result();
}

// Modules are compared by content, so two separate but equal objects match. Both pointers are
// dereferenced first, so module must be set on either side.
bool SnapshotVersioning::operator==(const SnapshotVersioning& other) const {
  return *module == *other.module && version0 == other.version0 && latest0 == other.latest0 &&
         release0 == other.release0 && timestamp == other.timestamp && buildNumber == other.buildNumber &&
         localCopy == other.localCopy && lastUpdated == other.lastUpdated && snapshotVersions == other.snapshotVersions;
}

}  // namespace dirizada::core
