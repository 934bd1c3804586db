/*
 * Checks how a list of dependencies is merged into one version per module, with the modules that
 * cannot agree reported as conflicts. merge0 merges a list from scratch and serves as the
 * reference. IncrementalMerge takes successive lists, each as a head and a tail, and must give the
 * same result as merge0 while reusing what it can. ReconciledOutcomes is tested by itself as the
 * memory that tells when an earlier outcome still applies. Instance checks tell a reused
 * constraint from one that is merely equal.
 */
#include "dirizada/core/resolution_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"

namespace dirizada::core {
namespace {

using Key = DependencyManagement::Key;
using Values = DependencyManagement::Values;
using version::ConstraintReconciliation;
using version::VersionConstraint;
using version::VersionInterval;

std::shared_ptr<const Module> module(std::string organization, std::string name, Module::AttributeMap attributes = {}) {
  return Module::apply(Organization(std::move(organization)), ModuleName(std::move(name)), std::move(attributes));
}

std::shared_ptr<const Dependency> dependency(std::shared_ptr<const Module> module, std::string version) {
  return Dependency::apply({std::move(module), VersionConstraint::apply(std::move(version))});
}

VersionConstraint constraint(std::string text) { return VersionConstraint::apply(std::move(text)); }

// Gives "(none)" when the module has no chosen version, which is also the case for a module in
// conflict.
std::string versionText(const ChosenVersions& versions, const std::shared_ptr<const Module>& module) {
  const ChosenVersion* version = versions.find(module);
  return version != nullptr ? version->constraint.asString() : "(none)";
}

// Each module's version in its text form, which tells eager from lazy.
std::map<std::string, std::string> versionForms(const ChosenVersions& versions) {
  // A sorted map, so two results compare equal whatever order forEach visits their modules in.
  std::map<std::string, std::string> forms;
  versions.forEach([&](const std::shared_ptr<const Module>& module, const ChosenVersion& chosen) {
    forms.emplace(module->toString(), chosen.constraint.toString());
  });
  return forms;
}

// Leaves the organization out, so modules in one test need different names to be told apart.
template <class Dependencies>
std::vector<std::string> describe(const Dependencies& dependencies) {
  std::vector<std::string> texts;
  for (const auto& d : dependencies) {
    texts.push_back(d->module()->name().value() + ":" + d->versionConstraint().asString());
  }
  return texts;
}

// lib is stated twice as "0.5". An exact entry beats *:lib, which beats org:*, giving "1", "2" and
// "3" in turn. In the last case the forced modules have attributes that lib lacks, so neither
// applies and "0.5" stays.
TEST(Merge0, ForcedVersionsWinExactThenStarOrganizationThenStarName) {
  const auto lib = module("org", "lib");
  struct Case {
    const char* name;
    ModuleVersions forced;
    std::string expected;
  };
  const Case cases[] = {
      {"exact before star organization",
       {{lib, constraint("1")}, {module("*", "lib"), constraint("2")}, {module("org", "*"), constraint("3")}},
       "1"},
      {"star organization before star name",
       {{module("*", "lib"), constraint("2")}, {module("org", "*"), constraint("3")}},
       "2"},
      {"star name", {{module("org", "*"), constraint("3")}}, "3"},
      {"other attributes never match",
       {{module("org", "lib", {{"a", "b"}}), constraint("4")}, {module("*", "lib", {{"a", "b"}}), constraint("5")}},
       "0.5"},
  };
  for (const auto& c : cases) {
    const MergeResult result = merge0({dependency(lib, "0.5"), dependency(lib, "0.5")}, c.forced, nullptr);
    EXPECT_EQ(describe(result.merged), (std::vector<std::string>{"lib:" + c.expected, "lib:" + c.expected})) << c.name;
    EXPECT_EQ(versionText(result.versions, lib), c.expected) << c.name;
    EXPECT_TRUE(result.conflicts.empty()) << c.name;
  }
}

// One constraint and no overrides leave nothing to reconcile, so the result must hold the very
// instance given in, and the strategy must not be consulted, as the counter shows.
TEST(Merge0, ASingleDependencyWithoutOverridesKeepsItsConstraintUntouched) {
  const auto only = dependency(module("org", "lib"), "[1.0,2.0)");
  int asked = 0;
  const ReconciliationByModule strict =
      std::make_shared<const std::function<ConstraintReconciliation(const std::shared_ptr<const Module>&)>>(
          [&](const std::shared_ptr<const Module>&) {
            ++asked;
            return ConstraintReconciliation::Strict;
          });
  const MergeResult result = merge0({only}, {}, strict);
  ASSERT_EQ(result.merged.size(), 1u);
  EXPECT_EQ(result.merged.begin()->get(), only.get());
  EXPECT_EQ(asked, 0);
}

// Manages org:lib with a strict version. Only when `global` is true does it take part in the merge
// of a list where some other dependency carries it.
Overrides libOverride(std::string version, bool global) {
  return Overrides::apply(
      {{Key(Organization("org"), ModuleName("lib"), Type::jar, Classifier("")),
        Values(Configuration(""), constraint(std::move(version)), MinimizedExclusions::zero(), false, global)}});
}

TEST(Merge0, GlobalOverridesCarriedByAnotherDependencyAreReconciledIn) {
  const auto lib = module("org", "lib");
  const auto carrier = dependency(module("org", "app"), "1")->withOverrides(libOverride("[2.0,3.0)", true));
  const MergeResult result = merge0({carrier, dependency(lib, "2.5")}, {}, nullptr);
  // The module's own constraint comes first and the override after it, in the order the merge
  // takes them.
  const auto expected = VersionConstraint::merge(std::vector{constraint("2.5"), constraint("[2.0,3.0)")});
  ASSERT_TRUE(expected.has_value());
  // Makes sure the expected text differs from plain "2.5"; if it did not, the check of the merged
  // list could pass with the override ignored.
  EXPECT_NE(expected->asString(), "2.5");
  ASSERT_NE(result.versions.find(lib), nullptr);
  EXPECT_EQ(result.versions.find(lib)->constraint, *expected);
  EXPECT_EQ(describe(result.merged), (std::vector<std::string>{"app:1", "lib:" + expected->asString()}));

  // [1.0,1.5] and the carried [2.0,3.0) do not meet. The conflict lists the lib dependency alone,
  // since the carrier is merged normally.
  const auto outside = merge0({carrier, dependency(lib, "[1.0,1.5]")}, {}, nullptr);
  EXPECT_EQ(describe(outside.conflicts), (std::vector<std::string>{"lib:[1.0,1.5]"}));

  // An override that is not global stays out of the merge.
  const auto local = dependency(module("org", "app"), "1")->withOverrides(libOverride("[2.0,3.0)", false));
  // "1.5" lies outside [2.0,3.0), so it could not survive if the local override were counted.
  EXPECT_EQ(versionText(merge0({local, dependency(lib, "1.5")}, {}, nullptr).versions, lib), "1.5");
}

// Modules are grouped by first appearance: b, a, c. The two b entries therefore stand together in
// the merged list although they are at the ends of the input, and both are kept. The ranges of a
// do not overlap, so it goes to the conflicts with its members in their order and gets no version.
TEST(Merge0, IrreconcilableModulesAreConflictsAndOrderFollowsFirstAppearance) {
  const auto a = module("org", "a");
  const auto b = module("org", "b");
  const auto c = module("org", "c");
  const MergeResult result = merge0({dependency(b, "1.0"), dependency(a, "[1.0,2.0)"), dependency(c, "3"),
                                     dependency(a, "[3.0,4.0)"), dependency(b, "1.0")},
                                    {}, nullptr);
  EXPECT_EQ(describe(result.conflicts), (std::vector<std::string>{"a:[1.0,2.0)", "a:[3.0,4.0)"}));
  EXPECT_EQ(describe(result.merged), (std::vector<std::string>{"b:1.0", "b:1.0", "c:3"}));
  EXPECT_FALSE(result.versions.contains(a));
  EXPECT_EQ(result.versions.size(), 2u);

  // An empty list gives an empty result and no error.
  const MergeResult empty = merge0({}, {}, nullptr);
  EXPECT_TRUE(empty.conflicts.empty() && empty.merged.empty() && empty.versions.empty());
}

// The strategy is asked once for each module that has constraints to
// reconcile, with that very module, and not for a forced or a lone one.
TEST(Merge0, AsksTheStrategyOnceForEachModuleToReconcileAndNoOther) {
  // Four situations in one list: "many" has two constraints to reconcile, "lone" has one, "forced"
  // has its version set from outside, and "conflicting" has two that cannot meet. The strategy is
  // needed for the first and the last, in order of appearance.
  const auto many = module("org", "many");
  const auto lone = module("org", "lone");
  const auto forced = module("org", "forced");
  const auto conflicting = module("org", "conflicting");
  std::vector<std::shared_ptr<const Module>> asked;
  const ReconciliationByModule strategy =
      std::make_shared<const std::function<ConstraintReconciliation(const std::shared_ptr<const Module>&)>>(
          [&](const std::shared_ptr<const Module>& m) {
            asked.push_back(m);
            return ConstraintReconciliation::SemVer;
          });
  const MergeResult result =
      merge0({dependency(many, "1.0"), dependency(lone, "2"), dependency(forced, "1"), dependency(conflicting, "[1,2)"),
              dependency(many, "[1.0,2.0)"), dependency(forced, "2"), dependency(conflicting, "[3,4)")},
             {{forced, constraint("5")}}, strategy);
  EXPECT_EQ(asked, (std::vector<std::shared_ptr<const Module>>{many, conflicting}));
  EXPECT_EQ(describe(result.conflicts), (std::vector<std::string>{"conflicting:[1,2)", "conflicting:[3,4)"}));
  // Without a strategy the default reconciliation applies, which is what the tests passing nullptr
  // rely on.
  EXPECT_EQ(reconcilerByMod(many, nullptr), ConstraintReconciliation::Default);
}

// A list merged afresh gives a module the very outcome an earlier group
// chose when its constraints are the ones that group reconciled last, also
// when they come together only as the list grows; other constraints, also
// a strict version carried in place of a member, are reconciled anew.
// An outcome is reused only for constraints that merge the same: lazy ones
// of the same texts in the same order, or the very eager ones, whether
// read from members or given. An eager constraint may show a lazy one's
// text with other parts.
TEST(ReconciledOutcomes, ReusesAnOutcomeOnlyForConstraintsThatMergeTheSame) {
  const auto lib = module("org", "lib");
  // Shows the text "1.5" but its interval starts at 3, inclusive, with no upper end. Comparing
  // texts alone would take it for the lazy "1.5".
  const VersionConstraint eager =
      VersionConstraint::fromInterval("1.5", VersionInterval{version::Version("3"), std::nullopt, true, false});
  const std::vector<VersionConstraint> remembered = {constraint("[1.0,2.0)"), constraint("1.5"), eager};
  // Leaves out the eager constraint, which does no harm: find hands back what was remembered, so
  // any recognizable value will do.
  const VersionConstraint outcome = *VersionConstraint::merge(std::vector{constraint("[1.0,2.0)"), constraint("1.5")});
  using List = std::vector<std::shared_ptr<const Dependency>>;
  struct Case {
    const char* name;
    ConstraintReconciliation strategy;
    // The sequence looked up is the constraints of the members followed by the extra ones. Two
    // members and one extra can therefore match the three that were remembered.
    List members;
    std::vector<VersionConstraint> extra;
    bool reused;
  };
  // Each miss differs from the remembered sequence in one respect: order, lazy in place of eager,
  // eager in place of lazy, length or strategy. The hits cover the given constraints themselves
  // and newly parsed lazy ones of the same texts.
  const Case cases[] = {
      {"the same constraints", ConstraintReconciliation::Default, {}, remembered, true},
      {"other lazy ones of the same texts, from members",
       ConstraintReconciliation::Default,
       {dependency(lib, "[1.0,2.0)"), dependency(lib, "1.5")},
       {eager},
       true},
      {"another order",
       ConstraintReconciliation::Default,
       {},
       {constraint("1.5"), constraint("[1.0,2.0)"), eager},
       false},
      {"a lazy one of an eager one's text",
       ConstraintReconciliation::Default,
       {dependency(lib, "[1.0,2.0)"), dependency(lib, "1.5"), dependency(lib, "1.5")},
       {},
       false},
      {"an eager one of a lazy one's text",
       ConstraintReconciliation::Default,
       {},
       {constraint("[1.0,2.0)"), eager, eager},
       false},
      {"fewer constraints", ConstraintReconciliation::Default, {}, {constraint("[1.0,2.0)"), constraint("1.5")}, false},
      {"another strategy", ConstraintReconciliation::Strict, {}, remembered, false},
  };
  ReconciledOutcomes outcomes;
  outcomes.remember(ConstraintReconciliation::Default, remembered, outcome);
  // Remembering a second sequence must leave the first one available, as the hits below need it.
  // The entry also gives the final check a kept lone constraint to pass over.
  outcomes.remember(ConstraintReconciliation::Default, std::vector{constraint("2.0")}, constraint("2.0"));
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // Holds pointers to the shared pointers inside the case, so the case must stay in place during
    // the lookup.
    std::vector<const std::shared_ptr<const Dependency>*> members;
    for (const auto& member : each.members) members.push_back(&member);
    // A null pointer means that no matching outcome was kept. That is separate from the optional
    // it otherwise points to, which is the outcome itself.
    const std::optional<VersionConstraint>* found = outcomes.find(each.strategy, members, each.extra);
    ASSERT_EQ(found != nullptr, each.reused);
    if (found != nullptr) {
      // Equality would also hold for a constraint merged anew; only the same instance proves
      // reuse.
      EXPECT_TRUE(found->value().sameInstance(outcome));
    }
  }
  // A lone constraint merges to itself, whatever was kept for its text.
  EXPECT_EQ(outcomes.find(ConstraintReconciliation::Default, {}, std::vector{constraint("2.0")}), nullptr);
}

// Feeds one merge a series of lists that mostly do not extend each other and follows the version
// of lib. Its outcome must come back as the same instance while the same constraints were the last
// ones reconciled for it, even after a list without lib or with a single constraint.
TEST(IncrementalMerge, ListsMergedAfreshReuseOutcomesOnlyForTheSameConstraints) {
  const auto lib = module("org", "lib");
  const auto other = dependency(module("org", "other"), "1");
  const auto range = dependency(lib, "[1.0,2.0)");
  const auto preferred = dependency(lib, "1.5");
  const auto narrower = dependency(lib, "[1.2,1.8]");
  // Carries the strict [1.0,1.2] for lib as a global override, which gives the merge a second
  // constraint without a second lib dependency.
  const auto carrier = dependency(module("org", "app"), "1")->withOverrides(libOverride("[1.0,1.2]", true));
  const auto low = dependency(lib, "[1,2)");
  const auto high = dependency(lib, "[3,4)");
  using List = std::vector<std::shared_ptr<const Dependency>>;
  // "absent" means lib is not in the list, "first" asks for the very constraint of the first step,
  // "fresh" for one equal to a new merge of the listed constraints, and "conflict" for no version
  // at all.
  enum class Outcome { absent, first, fresh, conflict };
  struct Step {
    const char* name;
    List dependencies;
    Outcome outcome;
    // What the version of lib reconciles, when it has one.
    std::vector<VersionConstraint> reconciled;
  };
  // Several reconciliations come between the first one and the last step, so that step asks only
  // for an equal value. The lone range in the fourth step reconciles nothing, which is why the
  // step after it still gets the first instance.
  const Step steps[] = {
      {"first reconciliation", {range, preferred}, Outcome::first, {constraint("[1.0,2.0)"), constraint("1.5")}},
      {"another list", {other}, Outcome::absent, {}},
      {"the same constraints again", {range, preferred}, Outcome::first, {}},
      {"a lone constraint", {range}, Outcome::fresh, {constraint("[1.0,2.0)")}},
      {"grown into the same constraints", {range, preferred}, Outcome::first, {}},
      {"a strict version in place of a member",
       {range, carrier},
       Outcome::fresh,
       {constraint("[1.0,2.0)"), constraint("[1.0,1.2]")}},
      {"other constraints", {range, narrower}, Outcome::fresh, {constraint("[1.0,2.0)"), constraint("[1.2,1.8]")}},
      {"a conflict", {low, high}, Outcome::conflict, {}},
      {"another list before the conflict again", {other}, Outcome::absent, {}},
      {"the conflict again", {low, high}, Outcome::conflict, {}},
      {"the first constraints after others",
       {range, preferred},
       Outcome::fresh,
       {constraint("[1.0,2.0)"), constraint("1.5")}},
  };
  IncrementalMerge incremental({}, nullptr);
  std::optional<VersionConstraint> first;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The head is empty and the whole list goes into the tail; how a list is split is tested
    // separately.
    const auto merged =
        incremental.merge(std::make_shared<const List>(), std::make_shared<const DependencyBlocks>(step.dependencies));
    const ChosenVersion* chosen = merged->versions.find(lib);
    if (step.outcome == Outcome::absent || step.outcome == Outcome::conflict) {
      EXPECT_EQ(chosen, nullptr);
      // A conflict reports all members of lib in list order, while a list without lib must not
      // carry over a conflict from an earlier step.
      EXPECT_EQ(merged->conflicts, step.outcome == Outcome::conflict ? step.dependencies : List{});
      continue;
    }
    ASSERT_NE(chosen, nullptr);
    // Set by the first step, whose own instance check is therefore trivially true. The comparison
    // after the loop is what confirms its value.
    if (!first) first = chosen->constraint;
    if (step.outcome == Outcome::first) {
      EXPECT_TRUE(chosen->constraint.sameInstance(*first));
    } else {
      // Compares by value alone, so it does not tell whether an instance was reused.
      EXPECT_EQ(chosen->constraint, *VersionConstraint::merge(step.reconciled));
    }
  }
  EXPECT_EQ(*first, *VersionConstraint::merge(steps[0].reconciled));
}

// One merge fed the lists of successive steps, in turns that extend the
// last list, repeat it or change it inside, gives what a fresh merge of each
// list gives: a module touched again is merged again, including by a
// strict version arriving after the module's own dependencies. Each list
// comes in two parts, split anywhere, as roots and transitive dependencies
// do: only the whole list counts, whether its parts are the very lists
// merged last or copies of them.
TEST(IncrementalMerge, EachListMergesAsAFreshMergeWould) {
  const auto a = module("org", "a");
  const auto b = module("org", "b");
  const auto lib = module("org", "lib");
  const auto forced = module("org", "forced");
  const auto carrier = dependency(module("org", "app"), "1")->withOverrides(libOverride("[2.0,3.0)", true));
  const auto a1 = dependency(a, "1.0");
  const auto aRange = dependency(a, "[1.0,2.0)");
  const auto aFar = dependency(a, "[3.0,4.0)");
  const auto b1 = dependency(b, "1.0");
  // Has the constraint of b1 but is another dependency, so the list grows by a member while the
  // version of b stays the same.
  const auto b1Again = dependency(b, "1.0")->withTransitive(false);
  const auto lib25 = dependency(lib, "2.5");
  const auto lib15 = dependency(lib, "1.5");
  const auto forced1 = dependency(forced, "1");
  using List = std::vector<std::shared_ptr<const Dependency>>;
  struct Step {
    const char* name;
    List dependencies;
    // The number of leading dependencies that go into the head. It must not exceed the length of
    // the list, as it is used as an iterator offset; equal to the length, it leaves the tail
    // empty.
    std::size_t headSize;
    // Passes the same head and tail objects as the step before. The dependencies must then repeat
    // that step's list, because the fresh merge is made from them.
    bool sameParts = false;
  };
  // Each step builds on the state left by the one before, so the order is part of the test. The
  // carrier arrives after lib25 and must reopen lib, and aFar, [3.0,4.0), clashes with the earlier
  // constraints of a. Later lists change, shorten and empty the input, where results of the
  // previous list no longer hold as they are.
  const Step steps[] = {
      {"first list", {a1, b1, forced1}, 1},
      {"extended by a new module and a known one", {a1, b1, forced1, lib25, aRange}, 1},
      {"the same list again", {a1, b1, forced1, lib25, aRange}, 1},
      {"the very same parts again", {a1, b1, forced1, lib25, aRange}, 1, true},
      {"the same list split elsewhere", {a1, b1, forced1, lib25, aRange}, 4},
      {"extended by the same version of a merged module", {a1, b1, forced1, lib25, aRange, b1Again}, 4},
      {"extended by a strict version for a merged module", {a1, b1, forced1, lib25, aRange, b1Again, carrier}, 0},
      {"extended into a conflict", {a1, b1, forced1, lib25, aRange, b1Again, carrier, aFar}, 8},
      {"changed inside the tail", {a1, b1, lib15, carrier, a1}, 2},
      {"changed inside the head", {b1, lib15, carrier, a1}, 2},
      {"shortened", {b1, lib15}, 2},
      {"emptied", {}, 0},
      {"started again", {forced1, a1, aRange}, 1},
  };
  const ModuleVersions forcing{{forced, constraint("5")}};
  IncrementalMerge incremental(forcing, nullptr);
  std::shared_ptr<const MergeResult> last;
  std::shared_ptr<const List> head;
  std::shared_ptr<const DependencyBlocks> tail;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Uses the same forced versions as the incremental merge, otherwise the two would differ on
    // "forced".
    const MergeResult fresh = merge0(step.dependencies, forcing, nullptr);
    if (!step.sameParts) {
      const auto split = step.dependencies.begin() + static_cast<std::ptrdiff_t>(step.headSize);
      head = std::make_shared<const List>(step.dependencies.begin(), split);
      tail = std::make_shared<const DependencyBlocks>(List(split, step.dependencies.end()));
    }
    const auto merged = incremental.merge(head, tail);
    EXPECT_EQ(merged->merged, fresh.merged);
    EXPECT_EQ(merged->conflicts, fresh.conflicts);
    EXPECT_EQ(versionForms(merged->versions), versionForms(fresh.versions));
    // What a result extending the last one does not name fresh, the last
    // one merged too. The same list again gives the last result itself.
    if (const auto extended = merged == last ? nullptr : merged->extends.lock()) {
      // The previous result is still held by `last`, so the link can be followed here. It must
      // name that result and no older one.
      EXPECT_EQ(extended, last);
      for (const auto& dependency : merged->merged) {
        // `fresh` holds plain pointers and `merged` shared ones, hence the get(). A dependency
        // found neither here nor in the last merged list would be a change that the result fails
        // to announce.
        const bool isFresh =
            std::find(merged->fresh.begin(), merged->fresh.end(), dependency.get()) != merged->fresh.end();
        const bool wasMerged = std::find(last->merged.begin(), last->merged.end(), dependency) != last->merged.end();
        EXPECT_TRUE(isFresh || wasMerged) << dependency->toString();
      }
    }
    // Replaced only after the checks, which need the previous result.
    last = merged;
  }
}

// The versions and lists of a result stay what its merge chose while later
// merges change modules it holds, over more modules than one chunk of
// groups takes; they are read only after the later merges, as queries after
// the fix point read them.
TEST(IncrementalMerge, EarlierResultsKeepTheirVersionsWhileLaterMergesChangeThem) {
  using List = std::vector<std::shared_ptr<const Dependency>>;
  // All 150 modules start with one dependency at "1.0", so the later lists change a few known
  // groups among many untouched ones.
  List first;
  for (int index = 0; index < 150; ++index)
    first.push_back(dependency(module("org", "m" + std::to_string(index)), "1.0"));
  // Extends the first list: m3 gets a second version, m100 gets two ranges that cannot meet, and
  // one module is new. The third list then touches only m140.
  List second = first;
  second.push_back(dependency(module("org", "m3"), "2.0"));
  second.push_back(dependency(module("org", "m100"), "[3.0,4.0)"));
  second.push_back(dependency(module("org", "m100"), "(,2.0]"));
  second.push_back(dependency(module("org", "new"), "1"));
  List third = second;
  third.push_back(dependency(module("org", "m140"), "1.5"));
  IncrementalMerge incremental({}, nullptr);
  std::vector<std::shared_ptr<const MergeResult>> results;
  // All three merges run before any result is read. Checking each one straight away would not
  // notice a later merge overwriting an earlier result.
  for (const List* list : {&first, &second, &third}) {
    results.push_back(
        incremental.merge(std::make_shared<const List>(), std::make_shared<const DependencyBlocks>(*list)));
  }
  const List* lists[] = {&first, &second, &third};
  for (std::size_t at = 0; at < results.size(); ++at) {
    SCOPED_TRACE(at);
    const MergeResult fresh = merge0(*lists[at], {}, nullptr);
    EXPECT_EQ(versionForms(results[at]->versions), versionForms(fresh.versions));
    // Checked besides the visited entries, since the count of versions has to leave out
    // conflicting modules as well.
    EXPECT_EQ(results[at]->versions.size(), fresh.versions.size());
    EXPECT_EQ(results[at]->merged, fresh.merged);
    EXPECT_EQ(results[at]->conflicts, fresh.conflicts);
  }
  // Follows m100 through the results: "1.0" in the first, no version in the second, and in the
  // third still a conflict with all three members, although that list adds nothing for it.
  EXPECT_EQ(versionText(results[0]->versions, module("org", "m100")), "1.0");
  EXPECT_FALSE(results[1]->versions.contains(module("org", "m100")));
  EXPECT_EQ(describe(results[2]->conflicts), (std::vector<std::string>{"m100:1.0", "m100:[3.0,4.0)", "m100:(,2.0]"}));
}

}  // namespace
}  // namespace dirizada::core
