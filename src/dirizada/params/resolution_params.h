#pragma once
// ResolutionParams: the options of one resolution request. How versions are
// forced and reconciled, which profiles, properties, OS and JDK the engine
// sees, which language version is pinned, which rules are checked
// afterwards, and how many steps the driver may take. The front end turns
// most of it into the first resolution state; the request itself uses the
// iteration budget, the exclusions, the rules and the renderer.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/core/activation.h"
#include "dirizada/core/coordinates.h"
#include "dirizada/core/module.h"
#include "dirizada/core/resolution_merge.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/params/rule/strict.h"
#include "dirizada/util/module_matcher.h"
#include "dirizada/version/constraint_reconciliation.h"
#include "dirizada/version/version.h"
#include "dirizada/version/version_constraint.h"
#include "platform/once.h"

namespace dirizada::params {

class ResolutionParams {
 public:
  /// Strict is the system's one rule type, so rules are held as it.
  using RulePair = std::pair<std::shared_ptr<const rule::Strict>, rule::RuleResolution>;
  using ReconciliationPair = std::pair<util::ModuleMatchers, version::ConstraintReconciliation>;
  using RenderModuleVersion =
      std::shared_ptr<const std::function<std::string(const core::Module&, const std::string&)>>;

  /// The 23 fields in record order, each at its default.
  struct Fields {
    bool keepOptionalDependencies = false;
    std::int32_t maxIterations = 200;
    core::ModuleVersions forceVersion0;
    std::map<std::string, std::string> forcedProperties;
    /// A leading "!" deactivates.
    std::set<std::string> profiles;
    std::optional<version::VersionConstraint> ruvovVersionOpt0;
    std::optional<bool> forceRuvovVersionOpt;
    bool typelevel = false;
    std::vector<RulePair> rules;
    std::vector<ReconciliationPair> reconciliation0;
    std::vector<std::pair<std::string, std::string>> properties;
    /// Applied by the request to its root dependencies.
    std::set<std::pair<core::Organization, core::ModuleName>> exclusions;
    std::optional<core::Activation::Os> osInfoOpt;
    std::optional<version::Version> jdkVersionOpt0;
    bool useSystemOsInfo = true;
    bool useSystemJdkVersion = true;
    core::Configuration defaultConfiguration = core::Configuration::defaultRuntime;
    std::optional<bool> overrideFullSuffixOpt;
    std::optional<bool> keepProvidedDependencies;
    std::optional<bool> forceDepMgmtVersions;
    std::optional<bool> enableDependencyOverrides;
    std::optional<core::VariantSelector::AttributesBased> defaultVariantAttributes;
    /// Null: the module's repr, ":" and the version. Compared by identity.
    RenderModuleVersion renderModuleVersion;
  };

  /// Every field at its default.
  static ResolutionParams apply() { return ResolutionParams(Fields{}); }
  explicit ResolutionParams(Fields fields);

  const Fields& fields() const { return shared_->fields; }

  /// `forceRuvovVersionOpt`, else whether a language version is given.
  bool doForceRuvovVersion() const;
  /// The request's language version, else the system's.
  version::VersionConstraint selectedRuvovVersionConstraint() const;
  bool doOverrideFullSuffix() const { return fields().overrideFullSuffixOpt.value_or(false); }
  /// Strict and SemVer entries merge as Default: their rule enforces them.
  std::vector<ReconciliationPair> actualReconciliation() const;
  /// `rules`, then a failing Strict rule per Strict or SemVer entry; computed once.
  const std::vector<RulePair>& actualRules() const;
  /// `defaultVariantAttributes`, else the selector the default configuration
  /// stands for, else the empty one.
  core::VariantSelector::AttributesBased finalDefaultVariantAttributes() const;

  /// Agrees with equality; the renderer counts by identity.
  std::int32_t hashCode() const;
  /// "ResolutionParams(" + the 23 fields' texts + ")".
  std::string toString() const;
  bool operator==(const ResolutionParams& other) const;

 private:
  struct Shared {
    Fields fields;
    platform::OnceFlag rulesOnce;
    std::vector<RulePair> actualRules;
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace dirizada::params
