#pragma once
// What a finished resolution can fail with: a module that could not be
// fetched, a resolution that did not reach its fix point, or several such
// failures together. Errors are shared, immutable values; `from` joins
// them.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/core/module.h"
#include "dirizada/core/resolution.h"
#include "dirizada/error/dirizada_error.h"
#include "dirizada/util/print.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::error {

class ResolutionError : public DirizadaError {
 public:
  class Simple;
  class CantDownloadModule;
  class ConflictingDependencies;
  class MaximumIterationReached;
  class Several;
  class UnsatisfiableRule;

  /// The errors as one: a single one unchanged, else `Several` of them all,
  /// a `Several` among them contributing its own errors.
  static std::shared_ptr<const ResolutionError> from(std::shared_ptr<const ResolutionError> head,
                                                     const std::vector<std::shared_ptr<const ResolutionError>>& tail);

  /// "Conflicting dependencies:", then per conflicting module the versions
  /// wanted of it and the reverse tree of the modules wanting them; the
  /// colours are on when coloured output is.
  static std::string conflictingDependenciesErrorMessage(
      const core::Resolution& resolution,
      const std::function<std::string(const core::Module&, const std::string&)>& renderModuleVersion,
      const util::Print::Colors& colors);
  static std::string conflictingDependenciesErrorMessage(
      const core::Resolution& resolution,
      const std::function<std::string(const core::Module&, const std::string&)>& renderModuleVersion);

  /// The resolution in which the failure was found.
  const core::Resolution& resolution() const { return resolution_; }

 protected:
  ResolutionError(std::string_view typeName, core::Resolution resolution, std::string message,
                  std::exception_ptr cause = nullptr)
      : DirizadaError(typeName, std::move(message), std::move(cause)), resolution_(std::move(resolution)) {}

 private:
  core::Resolution resolution_;
};

/// An error that stands for one failure.
class ResolutionError::Simple : public ResolutionError {
 protected:
  using ResolutionError::ResolutionError;
};

/// "Error downloading org:name:1.0", then each repository's error indented.
class ResolutionError::CantDownloadModule final : public ResolutionError::Simple {
 public:
  CantDownloadModule(core::Resolution resolution, std::shared_ptr<const core::Module> module,
                     version::VersionConstraint versionConstraint, std::vector<std::string> perRepositoryErrors);

  const std::shared_ptr<const core::Module>& module() const { return module_; }
  const version::VersionConstraint& versionConstraint() const { return versionConstraint_; }
  const std::vector<std::string>& perRepositoryErrors() const { return perRepositoryErrors_; }

 private:
  std::shared_ptr<const core::Module> module_;
  version::VersionConstraint versionConstraint_;
  std::vector<std::string> perRepositoryErrors_;
};

/// The resolution's conflicts, explained by reverse trees.
class ResolutionError::ConflictingDependencies final : public ResolutionError::Simple {
 public:
  /// A module and a version text as the report shows them.
  using RenderModuleVersion = std::function<std::string(const core::Module&, const std::string&)>;
  /// "org:name:version".
  static RenderModuleVersion defaultRender();

  ConflictingDependencies(core::Resolution resolution, core::Resolution::Conflicts dependencies,
                          const RenderModuleVersion& renderModuleVersion);
  const core::Resolution::Conflicts& dependencies() const { return dependencies_; }

 private:
  core::Resolution::Conflicts dependencies_;
};

/// "Maximum number of iterations reached": the resolution is not done.
class ResolutionError::MaximumIterationReached final : public ResolutionError::Simple {
 public:
  explicit MaximumIterationReached(core::Resolution resolution);
};

/// The messages of all, one per line.
class ResolutionError::Several final : public ResolutionError {
 public:
  Several(std::shared_ptr<const Simple> head, std::vector<std::shared_ptr<const Simple>> tail);

  const std::shared_ptr<const Simple>& head() const { return head_; }
  const std::vector<std::shared_ptr<const Simple>>& tail() const { return tail_; }

 private:
  std::shared_ptr<const Simple> head_;
  std::vector<std::shared_ptr<const Simple>> tail_;
};

}  // namespace dirizada::error
