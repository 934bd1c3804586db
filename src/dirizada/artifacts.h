#pragma once
// Artifacts: the artifact request of the front end. The files that finished
// resolutions' dependencies publish are selected (by default the main files
// of nine types), downloaded through the request's cache in batches that
// never fetch one URL twice at once, and listed in class-path order. Every
// failed download is reported in one error.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "dirizada/cache/file_cache.h"
#include "dirizada/core/coordinates.h"
#include "dirizada/core/resolution.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/error/dirizada_error.h"
#include "dirizada/util/artifact.h"
#include "dirizada/util/either.h"
#include "dirizada/util/task.h"
#include "platform/concurrency.h"

namespace dirizada {

class Artifacts {
 public:
  using DependencyPtr = std::shared_ptr<const core::Dependency>;
  using PublicationPtr = std::shared_ptr<const core::Publication>;
  using AnyPublication = std::variant<core::VariantPublication, PublicationPtr>;
  /// (dependency, publication, artifact), as a resolution lists its files.
  using Entry = core::Resolution::ArtifactEntry;
  /// The older form, classic publications only.
  using ClassicEntry = std::tuple<DependencyPtr, PublicationPtr, util::Artifact>;
  using OptionalFile = std::optional<std::filesystem::path>;
  using Fetched = std::vector<std::pair<util::Artifact, OptionalFile>>;

  // Hooks on the selection, compared by identity.
  using ExtraArtifactsOf =
      std::shared_ptr<const std::function<std::vector<util::Artifact>(const std::vector<ClassicEntry>&)>>;
  using TransformClassic =
      std::shared_ptr<const std::function<std::vector<ClassicEntry>(const std::vector<ClassicEntry>&)>>;
  using Transform = std::shared_ptr<const std::function<std::vector<Entry>(const std::vector<Entry>&)>>;
  using ExtraArtifacts = std::shared_ptr<const std::function<std::vector<util::Artifact>(const std::vector<Entry>&)>>;

  struct Fields {
    cache::FileCache cache;
    std::vector<core::Resolution> resolutions;
    std::set<core::Classifier> classifiers;
    std::optional<bool> mainArtifactsOpt;
    std::optional<std::set<core::Type>> artifactTypesOpt;
    /// Tried in turn for the artifacts that failed in `cache`.
    std::vector<cache::FileCache> otherCaches;
    std::vector<ExtraArtifactsOf> extraArtifactsSeq;
    bool classpathOrder = true;
    std::vector<TransformClassic> transformArtifacts;
    std::vector<Transform> transformArtifacts0;
    std::vector<ExtraArtifacts> extraArtifactsSeq0;
    std::vector<core::VariantSelector::AttributesBased> attributes;
  };

  class Result {
   public:
    using Detailed = std::tuple<DependencyPtr, AnyPublication, util::Artifact, OptionalFile>;
    std::vector<Detailed> fullDetailedArtifacts0;
    std::vector<std::pair<util::Artifact, OptionalFile>> fullExtraArtifacts;

    /// The (artifact, file) pairs of both lists, each once.
    Fetched fullArtifacts() const;
    /// Those that have a file.
    std::vector<std::pair<util::Artifact, std::filesystem::path>> artifacts() const;

    std::int32_t hashCode() const;
    /// "Result(" + both lists' texts + ")".
    std::string toString() const;
    bool operator==(const Result& other) const;
  };

  static Artifacts apply(cache::FileCache cache);
  explicit Artifacts(Fields fields) : fields_(std::move(fields)) {}
  const Fields& fields() const { return fields_; }
  Artifacts withResolutions(std::vector<core::Resolution> value) const;
  Artifacts withFields(Fields value) const { return Artifacts(std::move(value)); }

  /// Selects now, on the calling thread; downloads when the task runs.
  util::Task<Result> ioResult() const;
  /// The entries one resolution contributes.
  static std::vector<Entry> artifacts0(const core::Resolution& resolution,
                                       const std::set<core::Classifier>& classifiers,
                                       const std::vector<core::VariantSelector::AttributesBased>& attributes,
                                       std::optional<bool> mainArtifactsOpt,
                                       const std::optional<std::set<core::Type>>& artifactTypesOpt,
                                       bool classpathOrder);
  /// The types kept when none are named: the default types when main
  /// artifacts are wanted, plus "src" for sources and "doc" for javadoc.
  static std::set<core::Type> defaultTypes(const std::set<core::Classifier>& classifiers,
                                           std::optional<bool> mainArtifactsOpt);
  std::vector<util::Artifact> extraArtifacts(const std::vector<Entry>& entries) const;

  // ---- Record operations, over the 13 fields in order.

  /// Agrees with equality: the cache counts by its location, and the
  /// resolutions, whose own hash is their identity, by their number.
  std::int32_t hashCode() const;
  /// "Artifacts(" + the fields' texts + ")", each field masking its secrets.
  std::string toString() const;
  /// Hooks by identity.
  bool operator==(const Artifacts& other) const;

  /// Each artifact's file, in input order; fails with
  /// `FetchError::DownloadingArtifacts` naming every failed artifact. An
  /// optional artifact not found or forbidden is kept without a file.
  static util::Task<Fetched> fetchArtifacts(const std::vector<util::Artifact>& artifacts, const cache::FileCache& cache,
                                            const std::vector<cache::FileCache>& otherCaches);
  /// Batch k holds the k-th artifact of each URL, so no batch names one URL twice.
  static std::vector<std::vector<util::Artifact>> groupArtifacts(const std::vector<util::Artifact>& artifacts);

 private:
  Fields fields_;
};

/// The blocking runner of an artifact request.
class ArtifactsTaskOps {
 public:
  explicit ArtifactsTaskOps(Artifacts artifacts) : artifacts_(std::move(artifacts)) {}
  /// A fetch error as the error value; every other failure thrown.
  util::Either<std::shared_ptr<const error::FetchError>, Artifacts::Result> eitherResult(
      const platform::ExecutionContext& context) const;

 private:
  Artifacts artifacts_;
};

}  // namespace dirizada
