/*
 * Keeps a repository's settings as an immutable record and forwards the lookups to a worker built
 * from them. A with... call copies the fields, changes one and goes through apply, so the result
 * has its own worker and the old record stays as it was. find0 also pairs the project with this
 * repository, which is why records must be owned by a shared_ptr.
 */
#include "dirizada/maven/maven_repository.h"

#include "dirizada/util/secret_mask.h"
#include "platform/record_text.h"

namespace dirizada::maven {

std::shared_ptr<const MavenRepository> MavenRepository::apply(std::string_view root) {
  // The worker's urlFor puts its own "/" after the root, so a root kept as "repo/" would give
  // "repo//org".
  if (root.ends_with('/')) root.remove_suffix(1);
  return apply(Fields{.root = std::string(root)});
}

std::shared_ptr<const MavenRepository> MavenRepository::apply(Fields fields) {
  return std::make_shared<const MavenRepository>(BuildToken(), std::move(fields));
}

// internal_ is built from fields_, not from the moved-from parameter, so fields_ must stay
// declared before internal_ in the class.
MavenRepository::MavenRepository(BuildToken, Fields fields)
    : fields_(std::move(fields)),
      internal_(fields_.root, fields_.authentication, fields_.changing, fields_.checkModule) {}

// This goes through the Fields form of apply, so a trailing "/" in the new root is kept, unlike in
// apply with a plain root.
std::shared_ptr<const MavenRepository> MavenRepository::withRoot(std::string root) const {
  return with(&Fields::root, std::move(root));
}
std::shared_ptr<const MavenRepository> MavenRepository::withAuthentication(
    std::optional<util::Authentication> value) const {
  return with(&Fields::authentication, std::move(value));
}
std::shared_ptr<const MavenRepository> MavenRepository::withChanging(std::optional<bool> value) const {
  return with(&Fields::changing, value);
}
// The flag takes part in equality and toString but is not handed to the worker, so lookups and
// listings here don't depend on it.
std::shared_ptr<const MavenRepository> MavenRepository::withVersionsCheckHasModule(bool value) const {
  return with(&Fields::versionsCheckHasModule, value);
}
std::shared_ptr<const MavenRepository> MavenRepository::withCheckModule(bool value) const {
  return with(&Fields::checkModule, value);
}

MavenRepository::Found MavenRepository::find0(const std::shared_ptr<const core::Module>& module,
                                              const version::Version& version, const CacheFetch& fetch) const {
  // The captured pointer keeps the record alive until the lookup finishes, and the CachedProject
  // then carries it on. shared_from_this throws for an object that no shared_ptr owns.
  return internal_.find(module, version, fetch)
      .map([self = shared_from_this()](const MavenRepositoryInternal::ProjectPtr& project) {
        return core::CachedProject{self, project};
      });
}

MavenRepository::Listing MavenRepository::versions(const std::shared_ptr<const core::Module>& module,
                                                   const CacheFetch& fetch) const {
  return internal_.fetchVersions(module, fetch);
}

std::vector<std::pair<std::shared_ptr<const core::Publication>, util::Artifact>> MavenRepository::artifacts(
    const core::Dependency& dependency, const core::Project& project,
    const std::optional<std::vector<core::Classifier>>& classifiers) const {
  return internal_.artifacts(dependency, project, classifiers);
}

std::vector<std::pair<core::VariantPublication, util::Artifact>> MavenRepository::moduleArtifacts(
    const core::Dependency& dependency, const core::Project& project,
    const std::optional<core::VariantSelector::AttributesBased>& extraAttributes) const {
  return internal_.moduleArtifacts(dependency, project, extraAttributes);
}

std::string MavenRepository::toString() const {
  // A root URL can carry a user name and password before its host, so it is masked before it
  // reaches any text.
  return "MavenRepository(" + util::maskUrlUserInfo(fields_.root) + ", " + platform::textOf(fields_.authentication) +
         ", " + platform::textOf(fields_.changing) + ", " + platform::textOf(fields_.versionsCheckHasModule) + ", " +
         platform::textOf(fields_.checkModule) + ")";
}

}  // namespace dirizada::maven
