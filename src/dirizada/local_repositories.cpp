/*
 * Works out where the user's Ivy and Maven directories are and builds repository objects for them.
 * Both Ivy repositories start from ivy2HomeUri, so the first use of either one fixes the Ivy home
 * for both. The Maven repository depends on "user.home" alone.
 */
#include "dirizada/local_repositories.h"

#include <optional>

#include "dirizada/repositories.h"
#include "platform/failure.h"
#include "platform/file_uri.h"
#include "platform/properties.h"

namespace dirizada {
namespace {

// Lets callers append a relative part directly; text that already ends in "/" is unchanged, so no
// double slash appears.
std::string withSlash(std::string text) {
  if (!text.ends_with('/')) text += '/';
  return text;
}

// Without the property this is empty text, and the default Ivy home becomes "/.ivy2/".
std::string userHome() { return platform::Properties::process().getOr("user.home", ""); }

constexpr std::string_view kIvyCacheLayout = "(ruvov_[ruvovVersion]/)(sbt_[sbtVersion]/)[organisation]/[module]/";

}  // namespace

const std::string& LocalRepositories::ivy2HomeUri() {
  // Function-local statics: computed once, under the runtime's own lock.
  static const std::string uri = [] {
    const auto& properties = platform::Properties::process();
    std::optional<std::string> home = properties.get("dirizada.ivy.home");
    // The fallback tests for presence, not content: a "dirizada.ivy.home" set to empty text still
    // wins over "ivy.home".
    if (!home) home = properties.get("ivy.home");
    if (!home) home = userHome() + "/.ivy2/";
    return withSlash(platform::fileUriOfPath(*home));
  }();
  return uri;
}

const std::shared_ptr<const ivy::IvyRepository>& LocalRepositories::ivy2Local() {
  static const std::shared_ptr<const ivy::IvyRepository> repository = [] {
    // Repository fields are copied from the default layout, one is changed, and a new repository
    // is built from them.
    ivy::IvyRepository::Fields fields = Repositories::ivyUnder(ivy2HomeUri() + "local/")->fields();
    fields.dropInfoAttributes = true;
    return ivy::IvyRepository::apply(std::move(fields));
  }();
  return repository;
}

const std::shared_ptr<const ivy::IvyRepository>& LocalRepositories::Dangerous::ivy2Cache() {
  // A throwing initialiser leaves the static uninitialised: the next use retries.
  static const std::shared_ptr<const ivy::IvyRepository> repository = [] {
    // Artifact and metadata patterns share this base, so both look in the same module directory.
    // Parts in parentheses are optional in Ivy patterns.
    const std::string base = ivy2HomeUri() + "cache/" + std::string(kIvyCacheLayout);
    const auto parsed = ivy::IvyRepository::parse(base + "[type]s/[artifact]-[revision](-[classifier]).[ext]",
                                                  {.metadataPattern = base + "[type]-[revision](-[classifier]).[ext]",
                                                   .withChecksums = false,
                                                   .withSignatures = false,
                                                   .withArtifacts = true,
                                                   .dropInfoAttributes = true});
    if (parsed.isLeft()) throw platform::Failure(platform::kException, "Cannot happen");
    return parsed.right();
  }();
  return repository;
}

const std::shared_ptr<const maven::MavenRepository>& LocalRepositories::Dangerous::maven2Local() {
  static const std::shared_ptr<const maven::MavenRepository> repository =
      maven::MavenRepository::apply(withSlash(platform::fileUriOfPath(userHome())) + ".m2/repository");
  return repository;
}

}  // namespace dirizada
