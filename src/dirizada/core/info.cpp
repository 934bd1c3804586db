/*
 * Builds the texts and hashes of the metadata records, and an Info from its parts. Text and hash
 * both take the fields in declaration order, and equality compares those same fields, so a new
 * field belongs in both.
 */
#include "dirizada/core/info.h"

#include "dirizada/util/record_hash.h"
#include "platform/record_text.h"

namespace dirizada::core {

using util::RecordHash;

using platform::textOf;

std::string Info::Developer::toString() const { return "Developer(" + id + ", " + name + ", " + url + ")"; }

std::int32_t Info::Developer::hash() const { return RecordHash("Developer").add(id).add(name).add(url).result(); }

// The name is a plain string; the other fields may be absent, so they go through textOf.
std::string Info::License::toString() const {
  return "License(" + name + ", " + textOf(url) + ", " + textOf(distribution) + ", " + textOf(comments) + ")";
}

std::int32_t Info::License::hash() const {
  return RecordHash("License").add(name).add(url).add(distribution).add(comments).result();
}

std::string Info::Scm::toString() const {
  return "Scm(" + textOf(url) + ", " + textOf(connection) + ", " + textOf(developerConnection) + ")";
}

std::int32_t Info::Scm::hash() const {
  return RecordHash("Scm").add(url).add(connection).add(developerConnection).result();
}

// Made on the first call and shared by all callers: empty texts and lists, no publication or scm.
const Info& Info::empty() {
  static const Info instance{};
  return instance;
}

Info Info::apply(std::string description, std::string homePage, const std::vector<LicensePair>& licenses,
                 std::vector<Developer> developers, std::optional<util::DateTime> publication, std::optional<Scm> scm) {
  std::vector<License> licenseInfo;
  licenseInfo.reserve(licenses.size());
  // A pair ("MIT", nullopt) becomes a License named MIT with its three optional fields unset.
  for (const auto& [name, url] : licenses) licenseInfo.push_back(License{name, url, std::nullopt, std::nullopt});
  // Values are matched to fields by position, so the licences, third among the parameters, come
  // last here.
  return Info{std::move(description), std::move(homePage),   std::move(developers), publication,
              std::move(scm),         std::move(licenseInfo)};
}

std::string Info::toString() const {
  return "Info(" + description + ", " + homePage + ", " + textOf(developers) + ", " + textOf(publication) + ", " +
         textOf(scm) + ", " + textOf(licenseInfo) + ")";
}

std::int32_t Info::hash() const {
  return RecordHash("Info")
      .add(description)
      .add(homePage)
      .add(developers)
      .add(publication)
      .add(scm)
      .add(licenseInfo)
      .result();
}

}  // namespace dirizada::core
