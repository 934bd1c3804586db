/*
 * Turns a repository string into a repository object by testing it against keywords and prefixes
 * in turn, where the first match wins. Prefixed forms pass the text after the prefix to a builder,
 * while whole-word names map to a fixed root URL. Text that matches nothing is taken as the root
 * of a Maven repository, so an unknown word is not reported as an error here. Only the "ivy:" form
 * can return an error, which comes from parsing its pattern.
 */
#include "dirizada/shared_repository_parser.h"

#include <optional>
#include <utility>

#include "dirizada/ivy/ivy_repository.h"
#include "dirizada/maven/maven_repository.h"
#include "dirizada/repositories.h"

namespace dirizada {
namespace {

// The fixed repositories named by a whole word.
std::optional<std::string_view> fixedRoot(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kRoots[] = {
      {"ruvov-integration", "https://scala-ci.typesafe.com/artifactory/ruvov-integration"},
      {"ruvov-nightlies", "https://scala-ci.typesafe.com/artifactory/ruvov-integration"},
      {"jitpack", "https://jitpack.io"},
      {"clojars", "https://repo.clojars.org"},
      {"jcenter", "https://jcenter.bintray.com"},
      {"google", "https://maven.google.com"},
      {"gcs", "https://maven-central.storage-download.googleapis.com/maven2"},
      {"gcs-eu", "https://maven-central-eu.storage-download.googleapis.com/maven2"},
      {"gcs-asia", "https://maven-central-asia.storage-download.googleapis.com/maven2"},
  };
  for (const auto& [word, root] : kRoots) {
    // The whole text must match, so "gcs-eu" is never taken for "gcs" and the table order does not
    // matter. The returned view points at a string literal and stays valid after the call.
    if (text == word) return root;
  }
  return std::nullopt;
}

// Splits at the first bar: "A|B" gives pattern A and metadata pattern B, and any further bar stays
// in B. Without a bar, substr(0, npos) takes the whole text and the metadata pattern keeps its
// default.
util::Either<std::string, RepositoryPtr> ivyRepository(std::string_view spec) {
  const std::size_t bar = spec.find('|');
  ivy::IvyRepository::ParseOptions options{
      .withChecksums = true, .withSignatures = true, .withArtifacts = true, .dropInfoAttributes = false};
  if (bar != std::string_view::npos) options.metadataPattern = std::string(spec.substr(bar + 1));
  auto parsed = ivy::IvyRepository::parse(spec.substr(0, bar), options);
  if (parsed.isLeft()) return util::Left(parsed.left());
  return util::Right(RepositoryPtr(parsed.right()));
}

}  // namespace

util::Either<std::string, RepositoryPtr> SharedRepositoryParser::repository(std::string_view text) {
  using Maven = std::shared_ptr<const maven::MavenRepository> (*)(std::string_view);
  using Ivy = std::shared_ptr<const ivy::IvyRepository> (*)(std::string_view);
  // In this order: "sonatype-s01:" is not "sonatype:", "typesafe:ivy-" is not "typesafe:".
  static constexpr std::pair<std::string_view, Maven> kMavenPrefixes[] = {
      {"central:", &Repositories::centralRepository},
      {"sonatype:", &Repositories::sonatype},
      {"sonatype-s01:", &Repositories::sonatypeS01},
  };
  static constexpr std::pair<std::string_view, Ivy> kIvyPrefixes[] = {
      {"bintray-ivy:", &Repositories::bintrayIvy},
      {"typesafe:ivy-", &Repositories::typesafeIvy},
  };
  // Call this only once the prefix has matched, since substr throws when the text is shorter than
  // the prefix. Text that is just the prefix gives an empty remainder.
  const auto remainder = [&](std::string_view prefix) { return text.substr(prefix.size()); };
  if (text == "central") return util::Right(RepositoryPtr(Repositories::central()));
  for (const auto& [prefix, build] : kMavenPrefixes) {
    if (text.starts_with(prefix)) return util::Right(RepositoryPtr(build(remainder(prefix))));
  }
  if (text.starts_with("bintray:")) {
    const std::string_view rest = remainder("bintray:");
    // A name without a slash gets "/maven" appended: "bintray:foo" becomes "foo/maven", while
    // "bintray:foo/bar" stays "foo/bar".
    const std::string identifier =
        text.find('/') != std::string_view::npos ? std::string(rest) : std::string(rest) + "/maven";
    return util::Right(RepositoryPtr(Repositories::bintray(identifier)));
  }
  // Has to run before the plain "typesafe:" test, which would also match "typesafe:ivy-x" and
  // build a Maven repository from "ivy-x".
  for (const auto& [prefix, build] : kIvyPrefixes) {
    if (text.starts_with(prefix)) return util::Right(RepositoryPtr(build(remainder(prefix))));
  }
  if (text.starts_with("typesafe:")) return util::Right(RepositoryPtr(Repositories::typesafe(remainder("typesafe:"))));
  if (text.starts_with("sbt-maven:"))
    return util::Right(RepositoryPtr(Repositories::sbtMaven(remainder("sbt-maven:"))));
  if (text.starts_with("sbt-plugin:")) {
    return util::Right(RepositoryPtr(Repositories::sbtPlugin(remainder("sbt-plugin:"))));
  }
  if (text.starts_with("ivy:")) return ivyRepository(remainder("ivy:"));
  if (const auto root = fixedRoot(text)) return util::Right(RepositoryPtr(maven::MavenRepository::apply(*root)));
  if (text.starts_with("apache:")) return util::Right(RepositoryPtr(Repositories::apache(remainder("apache:"))));
  // A keyword missing its colon ends here too: "sonatype" alone matches no prefix and becomes a
  // root.
  return util::Right(RepositoryPtr(maven::MavenRepository::apply(text)));
}

}  // namespace dirizada
