// The maven-metadata.xml readers: a module's version listing and a snapshot
// version's builds. Only the coordinates and the versioning element are
// required; every other value falls back to its default silently.
#include "dirizada/core/validation.h"
#include "dirizada/maven/children.h"
#include "dirizada/maven/pom.h"
#include "platform/text.h"

namespace dirizada::maven {

namespace {

using util::Left;
using util::Right;

// In a value that requiredParts returns, versioning is non-null, which is why both readers
// dereference it without testing it again.
struct Coordinates {
  std::string organization;
  std::string name;
  NodePtr versioning;
};

// The three checks both documents share, in their order.
Pom::Result<Coordinates> requiredParts(const util::Xml::Node& metadata) {
  // The first failure ends the checks, so a document lacking both groupId and artifactId reports
  // the groupId alone.
  auto organization = util::Xml::text(metadata, "groupId", "Organization");
  if (organization.isLeft()) return Left(organization.left());
  auto name = util::Xml::text(metadata, "artifactId", "Name");
  if (name.isLeft()) return Left(name.left());
  NodePtr versioning = firstChild(metadata, "versioning");
  if (!versioning) return Left(std::string("Versioning info not found in metadata"));
  return Right(Coordinates{organization.right(), name.right(), versioning});
}

// A missing child becomes a version built from the empty string, so callers get a Version in every
// case and cannot tell a missing element from an empty one.
version::Version versionOf(const util::Xml::Node& node, std::string_view label) {
  return version::Version(childText(node, label).value_or(""));
}

// Missing text and text that parseDateTime turns down both end as nullopt; neither makes the read
// fail.
std::optional<util::DateTime> dateTimeOf(const util::Xml::Node& node, std::string_view label) {
  std::optional<std::string> text = childText(node, label);
  return text ? util::Xml::parseDateTime(*text) : std::nullopt;
}

// Decimal digits only (any script); a value beyond 32 bits counts as absent.
std::optional<std::int32_t> buildNumberOf(const std::optional<std::string>& text) {
  // The sign is tested before parseInt sees the text, so "+7" and "-7" count as absent while "7"
  // goes on to be parsed.
  if (!text || text->empty() || text->front() == '+' || text->front() == '-') return std::nullopt;
  return platform::parseInt(*text);
}

}  // namespace

Pom::Result<core::Versions> Pom::versions(const Node& metadata) {
  auto required = requiredParts(metadata);
  if (required.isLeft()) return Left(required.left());
  // This reference reaches into the node held by required, so required has to stay alive and
  // unchanged while versioning is in use.
  const util::Xml::Node& versioning = *required.right().versioning;
  core::Versions result;
  result.latest0 = versionOf(versioning, "latest");
  result.release0 = versionOf(versioning, "release");
  for (const NodePtr& entry : childrenUnder(versioning, {"versions"}, "version")) {
    // Takes the first text child and stops. A version element split into several text pieces adds
    // one entry, and one without a text child adds none, so available0 can be shorter than the
    // list in the document.
    for (const NodePtr& child : entry->children()) {
      if (auto text = util::Xml::Text::unapply(*child)) {
        result.available0.emplace_back(*text);
        break;
      }
    }
  }
  result.lastUpdated = dateTimeOf(versioning, "lastUpdated");
  return Right(std::move(result));
}

// Builds a Right on every path, filling gaps with empty text or nullopt. snapshotVersioning
// depends on this; a Left added here would need a check there too.
Pom::Result<core::SnapshotVersion> Pom::snapshotVersion(const Node& snapshotVersion) {
  return Right(core::SnapshotVersion{core::Classifier(textOrEmpty("classifier", "Classifier", snapshotVersion)),
                                     core::Extension(textOrEmpty("extension", "Extensions", snapshotVersion)),
                                     versionOf(snapshotVersion, "value"), dateTimeOf(snapshotVersion, "updated")});
}

core::SnapshotVersion Pom::guessedSnapshotVersion(std::string_view version, std::string_view timestamp,
                                                  std::int32_t buildNumber) {
  // Cuts the last eight UTF-16 units and appends timestamp and build number. For "1.2-SNAPSHOT",
  // which has 12 units, "1.2-" remains; with timestamp "111.222" and build 3 the value is
  // "1.2-111.222-3". A version of eight units or fewer leaves nothing, so the value then starts
  // with the timestamp. Counting units instead of bytes matters once the text is not plain ASCII.
  std::u16string units = platform::toUtf16(version);
  units.resize(units.size() > 8 ? units.size() - 8 : 0);
  std::string value = platform::fromUtf16(units) + std::string(timestamp) + "-" + std::to_string(buildNumber);
  return core::SnapshotVersion{core::Classifier("*"), core::Extension("*"), version::Version(value), std::nullopt};
}

Pom::Result<core::SnapshotVersioning> Pom::snapshotVersioning(const Node& metadata) {
  auto required = requiredParts(metadata);
  if (required.isLeft()) return Left(required.left());
  const Coordinates& coordinates = required.right();
  const util::Xml::Node& versioning = *coordinates.versioning;

  std::vector<core::SnapshotVersion> listed;
  for (const NodePtr& entry : childrenUnder(versioning, {"snapshotVersions"}, "snapshotVersion")) {
    // Taking right() without a test holds because snapshotVersion has no failing path.
    listed.push_back(snapshotVersion(*entry).right());
  }

  core::SnapshotVersioning result;
  result.version0 = readVersion(metadata);
  result.latest0 = versionOf(versioning, "latest");
  result.release0 = versionOf(versioning, "release");
  result.lastUpdated = dateTimeOf(versioning, "lastUpdated");
  // Without a snapshot element these three fields keep the defaults of the result, and the missing
  // build number also rules out the guessed entry further down.
  if (NodePtr snapshot = firstChild(versioning, "snapshot")) {
    result.timestamp = childText(*snapshot, "timestamp").value_or("");
    result.buildNumber = buildNumberOf(childText(*snapshot, "buildNumber"));
    result.localCopy = childFlag(*snapshot, "localCopy");
  }

  // The module construction refuses '/' and '\' by raising; report them as text instead.
  if (auto valid = core::Validation::validateCoordinate(coordinates.organization, "groupId"); valid.isLeft()) {
    return Left(valid.left());
  }
  if (auto valid = core::Validation::validateCoordinate(coordinates.name, "artifactId"); valid.isLeft()) {
    return Left(valid.left());
  }
  result.module = core::Module::apply(core::Organization(coordinates.organization), core::ModuleName(coordinates.name));

  // Listed builds win over the guess. With an empty list and build number "3", one guessed entry
  // is added; with an empty list and a build number that is missing or was turned down, such as
  // "+3", snapshotVersions stays empty and the read still succeeds.
  if (!listed.empty()) {
    result.snapshotVersions = std::move(listed);
  } else if (result.buildNumber) {
    result.snapshotVersions.push_back(
        guessedSnapshotVersion(result.version0.repr(), result.timestamp, *result.buildNumber));
  }
  return Right(std::move(result));
}

}  // namespace dirizada::maven
