/*
 * Checks the immutable dependency value: how it is built, copied with changes, compared, printed
 * and turned into management keys or BOM entries. Equal dependencies share one instance while
 * someone holds it, so many tests compare addresses with get() and keep the expected object in a
 * variable for as long as they do. Changes go through with-methods that return another dependency,
 * or through a draft that gathers several changes and builds once. The last test covers the way to
 * and from managed entries.
 */
#include "dirizada/core/dependency.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/record_text.h"

namespace dirizada::core {
namespace {

using version::VersionConstraint;
using Ptr = std::shared_ptr<const Dependency>;

std::shared_ptr<const Module> module(std::string organization = "org", std::string name = "name") {
  return Module::apply(Organization(std::move(organization)), ModuleName(std::move(name)));
}

// Names just the two fields a dependency needs and leaves the rest to their defaults. An invalid
// version raises from here, which the test for invalid versions relies on.
Ptr dependency(std::string version = "1.0") {
  return Dependency::apply({.module = module(), .versionConstraint = VersionConstraint::apply(std::move(version))});
}

VariantSelector configuration(std::string name) {
  return VariantSelector::ConfigurationBased{Configuration(std::move(name))};
}

// The key is the same for every version passed in, so two results with different versions collide
// when merged; the test of addOverrides needs that clash.
Overrides someOverrides(std::string version = "2.0") {
  return Overrides::apply(
      {{DependencyManagement::Key(Organization("o"), ModuleName("m"), Type::jar, Classifier::empty),
        DependencyManagement::Values(Configuration::empty, VersionConstraint::apply(std::move(version)),
                                     MinimizedExclusions::zero(), false)}});
}

const std::set<MinimizedExclusions::Pair> kExcludeXY{{Organization("x"), ModuleName("y")}};

TEST(Dependency, TwoFieldFormPrintsItsDefaults) {
  EXPECT_EQ(
      dependency()->toString(),
      "Dependency(org:name, 1.0, Configuration(), Set(), Publication(, Type(), Extension(), Classifier()), false, "
      "true)");
  // Kept in a variable because the checks below read several fields of the same object.
  const Ptr d = dependency();
  EXPECT_EQ(d->variantSelector(), VariantSelector::emptyConfiguration());
  // The defaults are the shared zero, empty publication and empty overrides themselves, so they
  // are checked by identity and not just by equal content.
  EXPECT_TRUE(d->minimizedExclusions().sameInstance(MinimizedExclusions::zero()));
  EXPECT_EQ(d->publication().get(), Publication::empty().get());
  EXPECT_TRUE(d->overrides().sameInstance(Overrides::empty()));
}

// Equal field values lead to the same address however they were reached, as long as a handle is
// alive. Code that compares dependencies by address depends on this.
TEST(Dependency, EqualDependenciesAreOneInstanceWhileHeld) {
  Ptr first = dependency();
  EXPECT_EQ(dependency().get(), first.get());
  EXPECT_NE(dependency("2.0").get(), first.get());
  EXPECT_EQ(first->withVersionConstraint(VersionConstraint::apply("1.0")).get(), first.get());
  EXPECT_EQ(first->withOptional(false).get(), first.get());
  // The detour through an optional copy ends at the first object again, because the final field
  // values equal those of an instance that is still held.
  EXPECT_EQ(first->withOptional(true)->withOptional(false).get(), first.get());
  // A weak handle watches without keeping the object alive. If whatever finds the shared instances
  // owned them, it would not expire after the reset below.
  std::weak_ptr<const Dependency> released = first;
  first.reset();
  EXPECT_TRUE(released.expired());
  // Once the shared instance is gone, the same values can still be built afresh.
  EXPECT_EQ(dependency()->versionConstraint().asString(), "1.0");
}

TEST(Dependency, InvalidVersionRaisesAndIsNotBuilt) {
  for (const std::string& version : {std::string("1.0/2"), std::string("1.0\\2")}) {
    try {
      dependency(version);
      // Reached when no failure was raised, since a test without this line would pass silently in
      // that case.
      ADD_FAILURE() << version;
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.typeName(), "java.lang.AssertionError");
      // The offending character sits at index 3 in both texts, as "1.0" takes up indexes 0 to 2,
      // so substr(3, 1) yields the slash or the backslash that the message quotes.
      EXPECT_EQ(failure.message(), "version " + version + " contains invalid '" + version.substr(3, 1) + "'");
    }
  }
}

// The clear methods return the dependency itself when there is nothing to clear, so callers can
// detect "no change" by address.
TEST(Dependency, ClearedCopiesAreThemselvesWhenNothingChangesAndComputedOnce) {
  const Ptr unversioned = dependency("");
  EXPECT_EQ(unversioned->clearVersion().get(), unversioned.get());
  const Ptr versioned = dependency("1.0");
  const Ptr cleared = versioned->clearVersion();
  // unversioned is still held, so clearing the version of the other dependency arrives at that
  // very instance.
  EXPECT_EQ(cleared.get(), unversioned.get());
  EXPECT_EQ(versioned->clearVersion().get(), cleared.get());
  EXPECT_EQ(*cleared, *versioned->withVersionConstraint(VersionConstraint::empty()));
  // Telling cleared copies apart without making them agrees with making them.
  EXPECT_TRUE(versioned->sameButVersion(*dependency("2.0")));
  // An empty version is treated like any other: the comparison leaves the field out on both sides.
  EXPECT_TRUE(versioned->sameButVersion(*unversioned));
  // The hash must agree with sameButVersion, so a dependency and its cleared copy, which differ in
  // version alone, have to give the same number.
  EXPECT_EQ(versioned->hashButVersion(), cleared->hashButVersion());
  // Leaving out the version does not leave out other fields; a differing optional flag is enough
  // to tell the two apart.
  EXPECT_FALSE(versioned->sameButVersion(*versioned->withOptional(true)));

  EXPECT_EQ(versioned->clearExclusions().get(), versioned.get());
  const Ptr excluding = versioned->withMinimizedExclusions(MinimizedExclusions::apply(kExcludeXY));
  EXPECT_EQ(excluding->clearExclusions().get(), versioned.get());

  EXPECT_EQ(versioned->clearOverrides().get(), versioned.get());
  // The overrides map is a field separate from the overrides. Both are set here to show that
  // clearing the overrides leaves this map as it was.
  const DependencyManagement::Map legacy{
      {DependencyManagement::Key(Organization("a"), ModuleName("b"), Type::jar, Classifier::empty),
       DependencyManagement::Values(Configuration::compile, VersionConstraint::empty(), MinimizedExclusions::zero(),
                                    false)}};
  const Ptr overridden = versioned->withOverrides(someOverrides())->withOverridesMap(legacy);
  const Ptr clearedOverrides = overridden->clearOverrides();
  EXPECT_TRUE(clearedOverrides->overrides().isEmpty());
  EXPECT_EQ(clearedOverrides->overridesMap(), legacy);
  // Asking again gives the same object, which clearedOverrides keeps alive.
  EXPECT_EQ(overridden->clearOverrides().get(), clearedOverrides.get());
}

TEST(Dependency, ManagementKeyCountsAnEmptyTypeAsJar) {
  // The default publication has an empty type, yet the key says jar, so an entry managed for the
  // jar is found for a dependency that names no type.
  EXPECT_EQ(dependency()->depManagementKey(),
            DependencyManagement::Key(Organization("org"), ModuleName("name"), Type::jar, Classifier::empty));
  const Ptr tests = dependency()->withAttributes(Attributes(Type::testJar, Classifier::tests));
  EXPECT_EQ(tests->depManagementKey(),
            DependencyManagement::Key(Organization("org"), ModuleName("name"), Type::testJar, Classifier::tests));
  // Version and optional flag are not part of the key; otherwise a managed version could not be
  // looked up for a dependency that states another one.
  EXPECT_EQ(dependency("2.0")->withOptional(true)->depManagementKey(), dependency()->depManagementKey());
}

TEST(Dependency, HasPropertiesLooksAtModuleVersionAttributesSelectorAndExclusions) {
  EXPECT_TRUE(dependency("${project.version}")->hasProperties());
  EXPECT_TRUE(Dependency::apply({.module = module("${g}"), .versionConstraint = VersionConstraint::apply("1")})
                  ->hasProperties());
  EXPECT_TRUE(dependency()->withVariantSelector(configuration("${scope}"))->hasProperties());
  // A bare dollar sign without braces is enough: "$x" counts just as "${scope}" does.
  EXPECT_TRUE(dependency()
                  ->withMinimizedExclusions(MinimizedExclusions::apply({{Organization("$x"), ModuleName("y")}}))
                  ->hasProperties());
  EXPECT_TRUE(dependency()->withAttributes(Attributes(Type::jar, Classifier("${c}")))->hasProperties());
  // The type and classifier of the publication count, as the attributes case above shows, but its
  // name and extension do not, even with placeholders in them.
  EXPECT_FALSE(dependency()
                   ->withPublication(Publication::apply("lib-${v}", Type::jar, Extension("${e}"), Classifier::empty))
                   ->hasProperties());
  // Placeholders inside overrides are not looked at either, so a false result does not mean the
  // dependency is free of them.
  EXPECT_FALSE(dependency()->withOverrides(someOverrides("${v}"))->hasProperties());
  EXPECT_FALSE(dependency()->hasProperties());
}

TEST(Dependency, DisplayAddsOverridesThenTheEndorsingFlag) {
  // Left without its closing parenthesis so that the optional parts can be appended below. Both
  // parts are omitted while they hold their defaults.
  const std::string base =
      "Dependency(org:name, 1.0, Configuration(), Set(), Publication(, Type(), Extension(), Classifier()), false, true";
  const std::string overrides = platform::textOf(someOverrides().flatten());
  // Guards the comparisons below, which build their expected text from this one: it must really
  // list the entries and not be some empty form.
  EXPECT_EQ(overrides.substr(0, 8), "Map(Key(");
  EXPECT_EQ(dependency()->withOverrides(someOverrides())->toString(), base + ", " + overrides + ")");
  EXPECT_EQ(dependency()->withEndorseStrictVersions(true)->toString(), base + ", true)");
  EXPECT_EQ(dependency()->withOverrides(someOverrides())->withEndorseStrictVersions(true)->toString(),
            base + ", " + overrides + ", true)");
  // The last two arguments are optional and then transitive, so true, false here appears as "true,
  // false" at the end of the text.
  EXPECT_EQ(Dependency::apply(module(), VersionConstraint::apply("1.0"), configuration("compile"),
                              {{Organization("*"), ModuleName("*")}}, Attributes::empty, true, false)
                ->toString(),
            "Dependency(org:name, 1.0, Configuration(compile), Set((Organization(*),ModuleName(*))), "
            "Publication(, Type(), Extension(), Classifier()), true, false)");
}

TEST(Dependency, ShortFormsAndCopies) {
  const Ptr fromAttributes = Dependency::apply(module(), VersionConstraint::apply("1.0"), configuration("compile"),
                                               kExcludeXY, Attributes(Type::jar, Classifier::sources), false, true);
  // Attributes carry just a type and a classifier, so the publication made from them has an empty
  // name and an empty extension.
  EXPECT_EQ(fromAttributes->publication().get(),
            Publication::apply("", Type::jar, Extension::empty, Classifier::sources).get());
  EXPECT_EQ(fromAttributes->minimizedExclusions(), MinimizedExclusions::apply(kExcludeXY));
  EXPECT_EQ(fromAttributes->attributes(), Attributes(Type::jar, Classifier::sources));

  const auto named = Publication::apply("lib", Type::jar, Extension::jar, Classifier::empty);
  const Ptr fromPublication = Dependency::apply(module(), VersionConstraint::apply("1.0"), configuration("compile"),
                                                kExcludeXY, named, false, true);
  // A publication passed in directly is taken as it is, with its name "lib" and extension "jar".
  EXPECT_EQ(fromPublication->publication().get(), named.get());
  // withAttributes keeps the name and extension; copy does not.
  const Ptr retyped = fromPublication->withAttributes(Attributes(Type::testJar, Classifier::tests));
  EXPECT_EQ(retyped->publication().get(),
            Publication::apply("lib", Type::testJar, Extension::jar, Classifier::tests).get());

  const BomDependency bom = dependency()->asBomDependency();
  // Sets the fields that copy takes no argument for, to show below which of them survive it.
  const Ptr rich = fromPublication->withOverrides(someOverrides())
                       ->withBoms({bom})
                       ->withEndorseStrictVersions(true)
                       ->withOverridesMap(someOverrides().entries());
  // copy replaces the fields it is given and carries over boms, overrides and the endorsing flag,
  // but it empties the overrides map and builds a new publication from the attributes alone. The
  // name "lib" is therefore lost, while withAttributes would have kept it.
  const Ptr copied = rich->copy(module("o2", "n2"), VersionConstraint::apply("3"), configuration("runtime"),
                                MinimizedExclusions::zero(), Attributes(Type::pom, Classifier::empty), true, false);
  EXPECT_EQ(copied->publication().get(), Publication::apply("", Type::pom, Extension::empty, Classifier::empty).get());
  EXPECT_TRUE(copied->overridesMap().empty());
  EXPECT_EQ(copied->boms(), std::vector<BomDependency>{bom});
  EXPECT_EQ(copied->overrides(), someOverrides());
  EXPECT_TRUE(copied->endorseStrictVersions());
  EXPECT_TRUE(copied->optional());
  EXPECT_FALSE(copied->transitive());
}

// Both sides manage o:m, with "1.0" as the own version and "2.0" as the added one. The own entry
// wins, so the merge changes nothing and the same instance comes back.
TEST(Dependency, AddOverridesKeepsTheOwnOnesFirst) {
  const Ptr own = dependency()->withOverrides(someOverrides("1.0"));
  const Ptr merged = own->addOverrides(someOverrides("2.0"));
  EXPECT_EQ(merged.get(), own.get());
  // Without overrides of its own, the dependency takes the added ones in full.
  EXPECT_EQ(dependency()->addOverrides(someOverrides("2.0"))->overrides(), someOverrides("2.0"));
  EXPECT_EQ(own->addOverrides(Overrides::empty()).get(), own.get());
}

TEST(Dependency, AsBomDependencyReadsTheSelectorsConfiguration) {
  const BomDependency imported = dependency()->withVariantSelector(configuration("import"))->asBomDependency();
  EXPECT_EQ(imported.toString(), "BomDependency(org:name, " + VersionConstraint::apply("1.0").toString() +
                                     ", Configuration(import), false)");
  // This selector matches by attributes and names no configuration, so the BOM entry falls back to
  // the empty one instead of raising.
  const VariantSelector attributes =
      VariantSelector::AttributesBased({{"org.gradle.category", VariantMatcher::Equals("platform")}});
  EXPECT_EQ(dependency()->withVariantSelector(attributes)->asBomDependency().config(), Configuration::empty);
}

// Each entry differs from the base in a single field, so a field forgotten in the comparison makes
// exactly its entry fail. A new field of Dependency needs an entry here as well.
TEST(Dependency, EqualityCoversEveryField) {
  const Ptr base = dependency();
  // The vector holds the copies for the whole loop, which keeps the address comparison below
  // meaningful.
  const std::vector<Ptr> different{
      base->withModule(module("org", "other")),
      base->withVersionConstraint(VersionConstraint::apply("2.0")),
      base->withVariantSelector(configuration("compile")),
      base->withMinimizedExclusions(MinimizedExclusions::apply(kExcludeXY)),
      base->withPublication(Publication::apply("x", Type::jar, Extension::jar, Classifier::empty)),
      base->withOptional(true),
      base->withTransitive(false),
      base->withOverridesMap(someOverrides().entries()),
      base->withBomDependencies({{module("b", "bom"), VersionConstraint::apply("1")}}),
      base->withBoms({base->asBomDependency()}),
      base->withOverrides(someOverrides()),
      base->withEndorseStrictVersions(true),
  };
  for (const Ptr& other : different) {
    EXPECT_NE(*other, *base) << other->toString();
    // A field left out when shared instances are looked up would make a changed copy come back as
    // the base object, so the address is checked as well as the value.
    EXPECT_NE(other.get(), base.get());
  }
}

// A draft keeps only its changes: what it builds is the live dependency
// that the same changes made one by one give, fields it did not set taken
// from the dependency it started from.
TEST(Dependency, DraftsBuildWhatChangesMadeOneByOneGive) {
  // Starts from values that differ from the defaults, so a draft that lost an untouched field
  // would build something unequal to the expected dependency.
  const Ptr from = dependency()
                       ->withOverridesMap(someOverrides().entries())
                       ->withBomDependencies({{module("b", "bom"), VersionConstraint::apply("1")}})
                       ->withTransitive(false)
                       ->withEndorseStrictVersions(true);
  struct Case {
    const char* name;
    std::function<void(Dependency::Changes&)> change;
    Ptr expected;
  };
  // The expected dependencies are held by this vector, so a draft that reaches the same field
  // values must build the very same object. The first two cases expect the starting dependency
  // itself, since setting a version equal to the present one is no change.
  const std::vector<Case> cases = {
      {"nothing", [](Dependency::Changes&) {}, from},
      {"the same version", [](Dependency::Changes& c) { c.versionConstraint = VersionConstraint::apply("1.0"); }, from},
      {"several fields",
       [](Dependency::Changes& c) {
         c.versionConstraint = VersionConstraint::apply("2.0");
         c.variantSelector = configuration("runtime");
         c.overrides = someOverrides("3.0");
         c.optional = true;
       },
       from->withVersionConstraint(VersionConstraint::apply("2.0"))
           ->withVariantSelector(configuration("runtime"))
           ->withOverrides(someOverrides("3.0"))
           ->withOptional(true)},
      {"module, exclusions and publication",
       [](Dependency::Changes& c) {
         c.module = module("org", "other");
         c.minimizedExclusions = MinimizedExclusions::apply(kExcludeXY);
         c.publication = Publication::apply("x", Type::jar, Extension::jar, Classifier::empty);
       },
       from->withModule(module("org", "other"))
           ->withMinimizedExclusions(MinimizedExclusions::apply(kExcludeXY))
           ->withPublication(Publication::apply("x", Type::jar, Extension::jar, Classifier::empty))},
      {"the overrides map dropped", [](Dependency::Changes& c) { c.overridesMapDropped = true; },
       from->withOverridesMap({})},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    Dependency::Draft draft(from);
    each.change(draft.edit());
    // build is called on an rvalue and uses the draft up, which is why each case makes its own.
    EXPECT_EQ(std::move(draft).build().get(), each.expected.get());
  }
  // Dropping the one field of its kind that was set leaves a dependency
  // equal to one that never had any.
  const Ptr plain = dependency();
  Dependency::Draft onlyMap(plain->withOverridesMap(someOverrides().entries()));
  // Dropping is a flag of its own, separate from a field left unset, which means "keep what the
  // start had".
  onlyMap.edit().overridesMapDropped = true;
  EXPECT_EQ(std::move(onlyMap).build().get(), plain.get());

  Dependency::Draft invalid(from);
  // An invalid version can be written into the changes without complaint; the failure is raised by
  // build, so a draft may hold values that no dependency can have.
  invalid.edit().versionConstraint = VersionConstraint::apply("1/2");
  EXPECT_THROW(std::move(invalid).build(), platform::Failure);
}

// Covers both directions: dependencies become managed entries, and a key with its values becomes a
// placeholder dependency.
TEST(DependencyManagementOfDependencies, EntriesAndPlaceholders) {
  using Key = DependencyManagement::Key;
  using Values = DependencyManagement::Values;
  const Key jarKey(Organization("org"), ModuleName("name"), Type::jar, Classifier::empty);
  // The configuration comes from the pair and not from the dependency's selector, which is empty
  // here. The rest of the entry, and the key with its jar type, are read from the dependency.
  const DependencyManagement::Map managed =
      DependencyManagement::addDependencies({}, {{Configuration::compile, dependency()}}, false);
  EXPECT_EQ(managed, (DependencyManagement::Map{{jarKey, Values(Configuration::compile, VersionConstraint::apply("1.0"),
                                                                MinimizedExclusions::zero(), false)}}));
  EXPECT_TRUE(DependencyManagement::addDependencies({}, {}, true).empty());

  // Global is set on these values but leaves no trace, as a dependency has no such field: the
  // result is the same instance as an ordinary dependency with those values.
  const Ptr placeholder =
      Values(Configuration::empty, VersionConstraint::apply("1.0"), MinimizedExclusions::zero(), false, true)
          .fakeDependency(jarKey);
  // The type is jar explicitly because the key states it, whereas a dependency built from two
  // fields has an empty type. Without this publication the two would be different instances.
  EXPECT_EQ(
      placeholder.get(),
      dependency()->withPublication(Publication::apply("", Type::jar, Extension::empty, Classifier::empty)).get());
  EXPECT_EQ(jarKey.fakeModule().get(), module().get());
  // A slash in the organization makes the conversion to a module raise, so a caller turning keys
  // into modules has to expect a failure.
  EXPECT_THROW(Key(Organization("a/b"), ModuleName("n"), Type::jar, Classifier::empty).fakeModule(), platform::Failure);
}

}  // namespace
}  // namespace dirizada::core
