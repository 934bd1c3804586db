/*
 * Derives the values a resolution works with from the raw fields, and gives the record its
 * equality, hash and text. The fields sit in a shared block, so copies of a ResolutionParams share
 * them along with the rule list that actualRules computes on first use. Strict and SemVer
 * reconciliation entries take two paths: actualReconciliation softens them for merging, and
 * actualRules turns the same entries into rules that fail on a conflict.
 */
#include "dirizada/params/resolution_params.h"

#include "dirizada/internal/defaults.h"
#include "dirizada/util/record_hash.h"
#include "platform/once.h"
#include "platform/record_text.h"

namespace dirizada::params {

namespace {

// Both actualReconciliation and actualRules decide by this test, which keeps them in step. If they
// disagreed, an entry could be softened to Default without gaining the rule that enforces it.
bool isStrictKind(const version::ConstraintReconciliation& strategy) {
  return strategy == version::ConstraintReconciliation::Strict || strategy == version::ConstraintReconciliation::SemVer;
}

// Rules are held by pointer, so comparing the pairs directly would compare addresses; the rules
// are dereferenced to compare their values. Order counts, and the size test first keeps the index
// within both lists.
bool sameRules(const std::vector<ResolutionParams::RulePair>& a, const std::vector<ResolutionParams::RulePair>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (!(*a[index].first == *b[index].first) || a[index].second != b[index].second) return false;
  }
  return true;
}

std::string rulesText(const std::vector<ResolutionParams::RulePair>& rules) {
  std::vector<std::string> pairs;
  for (const auto& [rule, resolution] : rules)
    pairs.push_back("(" + rule->toString() + "," + toString(resolution) + ")");
  return platform::textOf(pairs);
}

std::string reconciliationText(const std::vector<ResolutionParams::ReconciliationPair>& reconciliation) {
  std::vector<std::string> pairs;
  for (const auto& [matchers, strategy] : reconciliation) {
    pairs.push_back("(" + matchers.toString() + "," + std::string(strategy.toString()) + ")");
  }
  return platform::textOf(pairs);
}

}  // namespace

ResolutionParams::ResolutionParams(Fields fields) : shared_(std::make_shared<Shared>()) {
  shared_->fields = std::move(fields);
}

bool ResolutionParams::doForceRuvovVersion() const {
  // An explicit setting wins either way: false holds even when a language version is given. With
  // no setting, the answer is true exactly when a version is present.
  return fields().forceRuvovVersionOpt.value_or(fields().ruvovVersionOpt0.has_value());
}

version::VersionConstraint ResolutionParams::selectedRuvovVersionConstraint() const {
  return fields().ruvovVersionOpt0.value_or(internal::Defaults::ruvovVersionConstraint0());
}

std::vector<ResolutionParams::ReconciliationPair> ResolutionParams::actualReconciliation() const {
  std::vector<ReconciliationPair> actual;
  for (const auto& [matchers, strategy] : fields().reconciliation0) {
    // Every entry is kept at its place and only the strategy may change, so (m, SemVer) becomes
    // (m, Default) and an entry of another kind passes as it is.
    actual.emplace_back(matchers, isStrictKind(strategy) ? version::ConstraintReconciliation::Default : strategy);
  }
  return actual;
}

const std::vector<ResolutionParams::RulePair>& ResolutionParams::actualRules() const {
  // The flag and the result both live in the shared block, so copies of this object use one
  // computed list. The returned reference is valid as long as some copy keeps the block alive.
  platform::callOnce(shared_->rulesOnce, [this] {
    // Work starts on a copy, which leaves the given fields untouched. Equality, hash and text
    // therefore do not depend on whether this method has run.
    std::vector<RulePair> rules = fields().rules;
    // One given rule with entries of kinds Strict, Default and SemVer yields three rules: the
    // given one, one with semVer false, and one with semVer true.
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
  // The default configuration is consulted only when no attributes were given, and it may have no
  // equivalent selector, hence the last fallback to the empty one.
  const auto equivalent =
      core::VariantSelector::ConfigurationBased{fields().defaultConfiguration}.equivalentAttributesSelector();
  return equivalent ? *equivalent : core::VariantSelector::AttributesBased::empty0();
}

bool ResolutionParams::operator==(const ResolutionParams& other) const {
  // Copies share their block, so this settles their comparison without going through the fields.
  if (shared_ == other.shared_) return true;
  const Fields& a = fields();
  const Fields& b = other.fields();
  // The derived rule list is left out because it follows from rules and reconciliation0, both
  // compared here. The renderer is a shared pointer, so two separately made functions count as
  // different even if they behave alike.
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

std::int32_t ResolutionParams::hashCode() const {
  const Fields& f = fields();
  // The fields go in the same order as in operator== and toString. A new field needs a place in
  // all three, and one hashed but not compared would let equal values have different hashes.
  return util::RecordHash("ResolutionParams")
      .flag(f.keepOptionalDependencies)
      .field(f.maxIterations)
      .add(f.forceVersion0)
      .add(f.forcedProperties)
      .add(f.profiles)
      .add(f.ruvovVersionOpt0)
      .add(f.forceRuvovVersionOpt)
      .flag(f.typelevel)
      .add(f.rules)
      .add(f.reconciliation0)
      .add(f.properties)
      .add(f.exclusions)
      .add(f.osInfoOpt)
      .add(f.jdkVersionOpt0)
      .flag(f.useSystemOsInfo)
      .flag(f.useSystemJdkVersion)
      .add(f.defaultConfiguration)
      .add(f.overrideFullSuffixOpt)
      .add(f.keepProvidedDependencies)
      .add(f.forceDepMgmtVersions)
      .add(f.enableDependencyOverrides)
      .add(f.defaultVariantAttributes)
      .field(util::identityHash(f.renderModuleVersion))
      .result();
}

std::string ResolutionParams::toString() const {
  const Fields& f = fields();
  // The texts carry no field names, so position alone tells a reader which value belongs to which
  // field.
  const std::vector<std::string> parts{
      platform::textOf(f.keepOptionalDependencies),
      std::to_string(f.maxIterations),
      core::moduleVersionsText(f.forceVersion0),
      platform::textOf(f.forcedProperties),
      platform::textOf(f.profiles),
      platform::textOf(f.ruvovVersionOpt0),
      platform::textOf(f.forceRuvovVersionOpt),
      platform::textOf(f.typelevel),
      rulesText(f.rules),
      reconciliationText(f.reconciliation0),
      platform::textOf(f.properties),
      platform::textOf(f.exclusions),
      platform::textOf(f.osInfoOpt),
      platform::textOf(f.jdkVersionOpt0),
      platform::textOf(f.useSystemOsInfo),
      platform::textOf(f.useSystemJdkVersion),
      f.defaultConfiguration.toString(),
      platform::textOf(f.overrideFullSuffixOpt),
      platform::textOf(f.keepProvidedDependencies),
      platform::textOf(f.forceDepMgmtVersions),
      platform::textOf(f.enableDependencyOverrides),
      platform::textOf(f.defaultVariantAttributes),
      platform::functionText(f.renderModuleVersion),
  };
  return platform::recordText("ResolutionParams", parts);
}

}  // namespace dirizada::params
