// Which files an artifact request downloads, and how the downloaded files
// are put back against the entries that asked for them.

#include "dirizada/artifacts.h"

#include <unordered_map>
#include <unordered_set>

#include "dirizada/core/attributes.h"

namespace dirizada {

namespace {

using Entry = Artifacts::Entry;
using ClassicEntry = Artifacts::ClassicEntry;

bool isClassic(const Entry& entry) { return std::holds_alternative<Artifacts::PublicationPtr>(std::get<1>(entry)); }

std::vector<ClassicEntry> classicEntries(const std::vector<Entry>& entries) {
  std::vector<ClassicEntry> classic;
  for (const auto& entry : entries) {
    if (isClassic(entry)) {
      classic.emplace_back(std::get<0>(entry), std::get<Artifacts::PublicationPtr>(std::get<1>(entry)),
                           std::get<2>(entry));
    }
  }
  return classic;
}

bool samePublication(const Artifacts::AnyPublication& a, const Artifacts::AnyPublication& b) {
  // Different alternatives do not compare equal, and this check also lets the std::get calls below
  // succeed. Variant publications count as the same when name and url agree; no other field is
  // looked at.
  if (a.index() != b.index()) return false;
  if (const auto* classic = std::get_if<Artifacts::PublicationPtr>(&a)) {
    return *classic == std::get<Artifacts::PublicationPtr>(b);
  }
  const auto& variantA = std::get<core::VariantPublication>(a);
  const auto& variantB = std::get<core::VariantPublication>(b);
  return variantA.name == variantB.name && variantA.url == variantB.url;
}

using Owners = std::vector<std::pair<Artifacts::DependencyPtr, Artifacts::AnyPublication>>;

// The (dependency, publication) pairs of each artifact in entry order, each once.
std::unordered_map<util::Artifact, Owners> ownersOf(const std::vector<Entry>& entries) {
  std::unordered_map<util::Artifact, Owners> owners;
  for (const auto& [dependency, publication, artifact] : entries) {
    // Several dependencies may ask for the same artifact, so each artifact has a list. The first
    // entry for it creates the list empty, and the scan below keeps a repeated pair from giving a
    // repeated row in ioResult.
    Owners& list = owners[artifact];
    bool seen = false;
    for (const auto& [known, knownPublication] : list) {
      seen = seen || (known == dependency && samePublication(knownPublication, publication));
    }
    if (!seen) list.emplace_back(dependency, publication);
  }
  return owners;
}

}  // namespace

Artifacts Artifacts::apply(cache::FileCache cache) {
  Fields fields;
  fields.cache = std::move(cache);
  return Artifacts(std::move(fields));
}

Artifacts Artifacts::withResolutions(std::vector<core::Resolution> value) const {
  Fields fields = fields_;
  fields.resolutions = std::move(value);
  return Artifacts(std::move(fields));
}

std::set<core::Type> Artifacts::defaultTypes(const std::set<core::Classifier>& classifiers,
                                             std::optional<bool> mainArtifactsOpt) {
  // An explicit flag wins; without one the main types count only when no classifier is asked for.
  // So {sources} alone gives just the source type, while {sources} with the flag true adds it to
  // the resolution's defaults. A classifier other than sources and javadoc adds no type.
  const bool main = mainArtifactsOpt.value_or(classifiers.empty());
  std::set<core::Type> types;
  if (main) types = core::Resolution::defaultTypes();
  for (const auto& classifier : classifiers) {
    if (classifier == core::Classifier::sources) types.insert(core::Type::source);
    if (classifier == core::Classifier::javadoc) types.insert(core::Type::doc);
  }
  return types;
}

std::vector<Entry> Artifacts::artifacts0(const core::Resolution& resolution,
                                         const std::set<core::Classifier>& classifiers,
                                         const std::vector<core::VariantSelector::AttributesBased>& attributes,
                                         std::optional<bool> mainArtifactsOpt,
                                         const std::optional<std::set<core::Type>>& artifactTypesOpt,
                                         bool classpathOrder) {
  // Here attribute selectors also switch the main query off, though defaultTypes does not see
  // them. With one selector, no classifiers, no flag and no explicit types, the main query is
  // skipped but the default types still filter what the selector finds.
  const bool main = mainArtifactsOpt.value_or(classifiers.empty() && attributes.empty());
  const std::set<core::Type> types = artifactTypesOpt ? *artifactTypesOpt : defaultTypes(classifiers, mainArtifactsOpt);

  std::vector<Entry> candidates;
  const auto append = [&candidates](std::vector<Entry> more) {
    candidates.insert(candidates.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  if (main) append(resolution.dependencyArtifacts0(std::nullopt, std::nullopt, classpathOrder));
  const std::optional<std::vector<core::Classifier>> classifierList =
      classifiers.empty() ? std::nullopt
                          : std::optional(std::vector<core::Classifier>(classifiers.begin(), classifiers.end()));
  // Without selectors the classifiers ask on their own; with selectors they
  // go with each selector's query.
  if (attributes.empty()) {
    if (classifierList) append(resolution.dependencyArtifacts0(classifierList, std::nullopt, classpathOrder));
  } else {
    for (const auto& selector : attributes) {
      append(resolution.dependencyArtifacts0(classifierList, selector, classpathOrder));
    }
  }

  // The type filter concerns classic publications only; variant entries pass whatever types were
  // asked for. Type::all turns the filter off.
  const bool everyType = types.contains(core::Type::all);
  std::vector<Entry> kept;
  for (auto& [dependency, publication, artifact] : candidates) {
    if (const auto* classic = std::get_if<PublicationPtr>(&publication)) {
      if (!everyType && !types.contains((*classic)->type())) continue;
      // The entry's dependency takes the classifier of the publication found but keeps the type of
      // its own publication, so entries reached through different classifiers carry different
      // attributes.
      const auto pointed =
          dependency->withAttributes(core::Attributes(dependency->publication()->type(), (*classic)->classifier()));
      kept.emplace_back(pointed, publication, artifact);
    } else {
      kept.emplace_back(dependency, publication, artifact);
    }
  }
  return kept;
}

// The extraArtifactsSeq0 functions get every entry, those of extraArtifactsSeq only the classic
// ones, converted once and only if such a function is set. Results are joined in that order with
// repeats left in; ioResult drops them.
std::vector<util::Artifact> Artifacts::extraArtifacts(const std::vector<Entry>& entries) const {
  std::vector<util::Artifact> extra;
  for (const auto& function : fields_.extraArtifactsSeq0) {
    auto more = (*function)(entries);
    extra.insert(extra.end(), more.begin(), more.end());
  }
  if (!fields_.extraArtifactsSeq.empty()) {
    const auto classic = classicEntries(entries);
    for (const auto& function : fields_.extraArtifactsSeq) {
      auto more = (*function)(classic);
      extra.insert(extra.end(), more.begin(), more.end());
    }
  }
  return extra;
}

// Selection, rewriting and the extra-artifact functions all run during this call; the mapping step
// of the returned task only pairs fetched files with entries. That step captures owners alone, by
// shared pointer, so it does not need this object to be still alive.
util::Task<Artifacts::Result> Artifacts::ioResult() const {
  std::vector<Entry> selected;
  for (const auto& resolution : fields_.resolutions) {
    auto entries = artifacts0(resolution, fields_.classifiers, fields_.attributes, fields_.mainArtifactsOpt,
                              fields_.artifactTypesOpt, fields_.classpathOrder);
    selected.insert(selected.end(), entries.begin(), entries.end());
  }
  for (const auto& transform : fields_.transformArtifacts0) selected = (*transform)(selected);
  if (!fields_.transformArtifacts.empty()) {
    // The older-form rewrites see the classic entries; variant entries stay first.
    std::vector<ClassicEntry> classic = classicEntries(selected);
    for (const auto& transform : fields_.transformArtifacts) classic = (*transform)(classic);
    // For entries classic A, variant B, classic C the order becomes B, A, C if the rewrites leave
    // the classic ones alone. With no such rewrite set, the order is not touched.
    std::vector<Entry> rewritten;
    for (const auto& entry : selected) {
      if (!isClassic(entry)) rewritten.push_back(entry);
    }
    for (const auto& [dependency, publication, artifact] : classic)
      rewritten.emplace_back(dependency, publication, artifact);
    selected = std::move(rewritten);
  }

  // Must come after the rewrites, since files are matched to entries by artifact and a rewrite may
  // have changed that artifact.
  auto owners = std::make_shared<const std::unordered_map<util::Artifact, Owners>>(ownersOf(selected));
  std::vector<util::Artifact> downloads;
  // The first appearance fixes the place in the download list. An extra artifact that is also
  // selected is not added again, and counts as selected when its file comes back.
  std::unordered_set<util::Artifact> listed;
  for (const auto& entry : selected) {
    if (listed.insert(std::get<2>(entry)).second) downloads.push_back(std::get<2>(entry));
  }
  for (const auto& artifact : extraArtifacts(selected)) {
    if (listed.insert(artifact).second) downloads.push_back(artifact);
  }

  return fetchArtifacts(downloads, fields_.cache, fields_.otherCaches).map([owners](const Fetched& fetched) {
    Result result;
    for (const auto& [artifact, file] : fetched) {
      const auto found = owners->find(artifact);
      if (found == owners->end()) {
        result.fullExtraArtifacts.emplace_back(artifact, file);
        continue;
      }
      // One file yields one row per owner: an artifact shared by two dependencies gives two rows
      // with the same file.
      for (const auto& [dependency, publication] : found->second) {
        result.fullDetailedArtifacts0.emplace_back(dependency, publication, artifact, file);
      }
    }
    return result;
  });
}

Artifacts::Fetched Artifacts::Result::fullArtifacts() const {
  Fetched pairs;
  const auto add = [&pairs](const util::Artifact& artifact, const OptionalFile& file) {
    // An artifact is listed again only if its file differs. The linear search keeps first-seen
    // order, detailed rows before extra ones, at a cost that grows with the square of the count.
    for (const auto& [known, knownFile] : pairs) {
      if (known == artifact && knownFile == file) return;
    }
    pairs.emplace_back(artifact, file);
  };
  for (const auto& [dependency, publication, artifact, file] : fullDetailedArtifacts0) add(artifact, file);
  for (const auto& [artifact, file] : fullExtraArtifacts) add(artifact, file);
  return pairs;
}

std::vector<std::pair<util::Artifact, std::filesystem::path>> Artifacts::Result::artifacts() const {
  std::vector<std::pair<util::Artifact, std::filesystem::path>> withFiles;
  // Artifacts whose optional file is empty are left out here, while fullArtifacts still lists
  // them.
  for (const auto& [artifact, file] : fullArtifacts()) {
    if (file) withFiles.emplace_back(artifact, *file);
  }
  return withFiles;
}

}  // namespace dirizada
