// The Gradle module route of module lookup, for repositories that read
// Gradle module metadata: the ".module" file beside the POM is tried first,
// and the POM only when that file cannot be fetched. A module file that was
// found decides the lookup, whether it reads or not.

#include "dirizada/maven/gradle_module.h"
#include "dirizada/maven/maven_repository_internal.h"
#include "quenwick/jsonreader/json_reader_exception.h"
#include "quenwick/jsonreader/read_from.h"

namespace dirizada::maven {

using core::Extension;
using core::Project;
using util::Artifact;
using util::Left;
using version::Version;

namespace {

// The suffix projectArtifact appends after its dot, so a module "lib" at version 1.0 is looked up
// as lib-1.0.module.
const Extension kModuleExtension{"module"};

// The map handed to withExtra holds this one entry, whereas versionsArtifact first copies the
// artifact's own extras into the map it passes.
Artifact withOnlyExtra(const Artifact& artifact, std::string key, Artifact value) {
  return artifact.withExtra({{std::move(key), std::move(value)}});
}

}  // namespace

MavenRepositoryInternal::Deferred<MavenRepositoryInternal::ProjectPtr> MavenRepositoryInternal::moduleProjectTask(
    const std::shared_ptr<const core::Module>& module, const Version& version,
    const std::optional<Version>& snapshotValue, const CacheFetch& fetch) const {
  // Both names are built from the same snapshot value, so the module file and the POM belong to
  // the same timestamped build.
  const Artifact moduleFile = projectArtifact(*module, version, snapshotValue, kModuleExtension);
  const Artifact pom =
      withOnlyExtra(projectArtifact(*module, version, snapshotValue, Extension::pom), "check", moduleFile);
  using Result = util::Either<std::string, ProjectPtr>;
  // Going through computation() hands the next step the whole Either; a flatMap on the Deferred
  // itself would skip the error case, and the POM would never be tried. The lambda copies the
  // worker and its arguments because the task may run after this call has returned.
  return Deferred<ProjectPtr>(
      fetch(withOnlyExtra(moduleFile, "cache-errors", Artifact::apply("")))
          .computation()
          .flatMap([self = *this, module, version, pom, fetch,
                    url = moduleFile.url](const util::Either<std::string, std::string>& fetched) -> util::Task<Result> {
            if (fetched.isRight()) {
              // Parsing needs no further fetch, so point wraps its finished result, error or
              // project, as the outcome of the lookup.
              return util::Task<Result>::point(parseModule(module, version.repr(), fetched.right(), url)
                                                   .map([](const Project& project) -> ProjectPtr {
                                                     return std::make_shared<const Project>(project);
                                                   }));
            }
            return self.pomProjectTask(pom, fetch)
                .leftMap([moduleError = fetched.left()](const std::string& pomError) {
                  // Both errors are reported, the module file's on the first line; when the POM
                  // reads, the module error is dropped.
                  return moduleError + "\n" + pomError;
                })
                .computation();
          }));
}

util::Either<std::string, Project> MavenRepositoryInternal::parseModule(
    const std::shared_ptr<const core::Module>& module, const std::string& version, std::string_view text,
    std::string_view url) {
  std::optional<GradleModule> read;
  try {
    read = quenwick::jsonreader::readFromString(text, GradleModule::codec());
  } catch (const quenwick::jsonreader::JsonReaderException& error) {
    // Only the JSON reader's exception becomes an error value, others pass through. An exception
    // without a message leaves the text ending in ": ".
    return Left("Error reading " + std::string(url) + ": " + std::string(kShadedJsonReaderException) + ": " +
                error.message().value_or(""));
  }
  Project project =
      read->project(GradleModule::Component{module->organization().value(), module->name().value(), version, {}});
  // Module values are compared, not pointers, so a project that names another module is returned
  // under the one asked for.
  if (*project.module() != *module) project = project.withModule(module);
  return util::Right(std::move(project));
}

}  // namespace dirizada::maven
