#pragma once
// MavenRepository: a repository in the Maven layout under one root URL
// (http, https or file). The record is the configuration value settings code
// builds, copies and compares; the work is done by its worker, built from
// the fields whenever a record is made (maven_repository_internal.h).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/core/repository.h"
#include "dirizada/maven/maven_repository_internal.h"
#include "dirizada/util/authentication.h"

namespace dirizada::maven {

class MavenRepository final : public core::Repository {
  struct BuildToken {
    explicit BuildToken() = default;
  };

 public:
  /// The five fields, in their order of construction, equality and display.
  struct Fields {
    std::string root;
    /// Attached to every artifact the repository builds.
    std::optional<util::Authentication> authentication = {};
    /// When set, whether POMs, module files and artifacts may change, and
    /// whether versions come from maven-metadata.xml alone.
    std::optional<bool> changing = {};
    /// Carried for the settings code; mirrors clear it.
    bool versionsCheckHasModule = true;
    /// Gradle module files are read before POMs.
    bool checkModule = false;

    bool operator==(const Fields&) const = default;
  };

  /// The repository of a root, one trailing "/" removed, every other field at its default.
  static std::shared_ptr<const MavenRepository> apply(std::string_view root);
  /// The repository of exactly these fields (the root as given).
  static std::shared_ptr<const MavenRepository> apply(Fields fields);

  /// Only `apply` can call this (the token is private).
  MavenRepository(BuildToken, Fields fields);

  const Fields& fields() const { return fields_; }
  const std::string& root() const { return fields_.root; }
  const MavenRepositoryInternal& internal() const { return internal_; }

  std::shared_ptr<const MavenRepository> withRoot(std::string root) const;
  std::shared_ptr<const MavenRepository> withAuthentication(std::optional<util::Authentication> value) const;
  std::shared_ptr<const MavenRepository> withChanging(std::optional<bool> value) const;
  std::shared_ptr<const MavenRepository> withVersionsCheckHasModule(bool value) const;
  std::shared_ptr<const MavenRepository> withCheckModule(bool value) const;

  Found find0(const std::shared_ptr<const core::Module>& module, const version::Version& version,
              const CacheFetch& fetch) const override;
  Listing versions(const std::shared_ptr<const core::Module>& module, const CacheFetch& fetch) const override;
  std::vector<std::pair<std::shared_ptr<const core::Publication>, util::Artifact>> artifacts(
      const core::Dependency& dependency, const core::Project& project,
      const std::optional<std::vector<core::Classifier>>& classifiers) const override;
  std::vector<std::pair<core::VariantPublication, util::Artifact>> moduleArtifacts(
      const core::Dependency& dependency, const core::Project& project,
      const std::optional<core::VariantSelector::AttributesBased>& extraAttributes) const override;

  /// "MavenRepository(<root>, <authentication>, <changing>, true, false)",
  /// passwords masked.
  std::string toString() const override;
  bool operator==(const MavenRepository& other) const { return fields_ == other.fields_; }

 private:
  template <class T>
  std::shared_ptr<const MavenRepository> with(T Fields::*field, T value) const {
    Fields fields = fields_;
    fields.*field = std::move(value);
    return apply(std::move(fields));
  }

  Fields fields_;
  MavenRepositoryInternal internal_;
};

}  // namespace dirizada::maven
