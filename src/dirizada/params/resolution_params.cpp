#include "dirizada/params/resolution_params.h"

#include "dirizada/internal/defaults.h"
#include "platform/once.h"

namespace dirizada::params {

namespace {

bool isStrictKind(const version::ConstraintReconciliation& strategy) {
  return strategy == version::ConstraintReconciliation::Strict || strategy == version::ConstraintReconciliation::SemVer;
}

bool sameRules(const std::vector<ResolutionParams::RulePair>& a, const std::vector<ResolutionParams::RulePair>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (!(*a[index].first == *b[index].first) || a[index].second != b[index].second) return false;
  }
  return true;
}

}  // namespace

ResolutionParams::ResolutionParams(Fields fields) : shared_(std::make_shared<Shared>()) {
  shared_->fields = std::move(fields);
}

bool ResolutionParams::doForceRuvovVersion() const {
  return fields().forceRuvovVersionOpt.value_or(fields().ruvovVersionOpt0.has_value());
}

version::VersionConstraint ResolutionParams::selectedRuvovVersionConstraint() const {
  return fields().ruvovVersionOpt0.value_or(internal::Defaults::ruvovVersionConstraint0());
}

std::vector<ResolutionParams::ReconciliationPair> ResolutionParams::actualReconciliation() const {
  std::vector<ReconciliationPair> actual;
  for (const auto& [matchers, strategy] : fields().reconciliation0) {
    actual.emplace_back(matchers, isStrictKind(strategy) ? version::ConstraintReconciliation::Default : strategy);
  }
  return actual;
}

const std::vector<ResolutionParams::RulePair>& ResolutionParams::actualRules() const {
  platform::callOnce(shared_->rulesOnce, [this] {
    std::vector<RulePair> rules = fields().rules;
    for (const auto& [matchers, strategy] : fields().reconciliation0) {
      if (!isStrictKind(strategy)) continue;
      // The entry's modules, a forced version that accepts the retained
      // one not counting as a conflict.
      auto strict = std::make_shared<const rule::Strict>(matchers.include, matchers.exclude, matchers.includeByDefault,
                                                         true, strategy == version::ConstraintReconciliation::SemVer);
      rules.emplace_back(std::move(strict), rule::RuleResolution::Fail);
    }
    shared_->actualRules = std::move(rules);
  });
  return shared_->actualRules;
}

core::VariantSelector::AttributesBased ResolutionParams::finalDefaultVariantAttributes() const {
  if (fields().defaultVariantAttributes) return *fields().defaultVariantAttributes;
  const auto equivalent =
      core::VariantSelector::ConfigurationBased{fields().defaultConfiguration}.equivalentAttributesSelector();
  return equivalent ? *equivalent : core::VariantSelector::AttributesBased::empty0();
}

bool ResolutionParams::operator==(const ResolutionParams& other) const {
  if (shared_ == other.shared_) return true;
  const Fields& a = fields();
  const Fields& b = other.fields();
  return a.keepOptionalDependencies == b.keepOptionalDependencies && a.maxIterations == b.maxIterations &&
         a.forceVersion0 == b.forceVersion0 && a.forcedProperties == b.forcedProperties && a.profiles == b.profiles &&
         a.ruvovVersionOpt0 == b.ruvovVersionOpt0 && a.forceRuvovVersionOpt == b.forceRuvovVersionOpt &&
         a.typelevel == b.typelevel && sameRules(a.rules, b.rules) && a.reconciliation0 == b.reconciliation0 &&
         a.properties == b.properties && a.exclusions == b.exclusions && a.osInfoOpt == b.osInfoOpt &&
         a.jdkVersionOpt0 == b.jdkVersionOpt0 && a.useSystemOsInfo == b.useSystemOsInfo &&
         a.useSystemJdkVersion == b.useSystemJdkVersion && a.defaultConfiguration == b.defaultConfiguration &&
         a.overrideFullSuffixOpt == b.overrideFullSuffixOpt &&
         a.keepProvidedDependencies == b.keepProvidedDependencies && a.forceDepMgmtVersions == b.forceDepMgmtVersions &&
         a.enableDependencyOverrides == b.enableDependencyOverrides &&
         a.defaultVariantAttributes == b.defaultVariantAttributes && a.renderModuleVersion == b.renderModuleVersion;
}

}  // namespace dirizada::params
