/*
 * Tests the latest selectors, version constraints built from parts or parsed lazily from text, and
 * the strategies that reconcile several constraints into one. Parsing happens on first use, so
 * many checks depend on order: the text form is read before and after a call that triggers the
 * parse. Shared results are recognised by instance or by address, not by equal values. Merging is
 * covered by a table of inputs and expected texts, and each reconciliation strategy is then
 * compared with the outcome of merge.
 */
#include "dirizada/version/version_constraint.h"

#include <gtest/gtest.h>

#include <thread>
#include <unordered_set>
#include <vector>

#include "dirizada/version/constraint_reconciliation.h"
#include "dirizada/version/latest.h"
#include "dirizada/version/version_parse.h"

namespace dirizada::version {
namespace {

// Gives an optional so that versions and none can be mixed freely in interval initialisers and
// expectations.
std::optional<Version> v(const char* text) { return Version(text); }
constexpr std::nullopt_t none = std::nullopt;

// Goes through toString() because printing does not trigger the parse, whereas asking for the
// interval would. An eager constraint never carries the marker and counts as parsed.
bool parsedYet(const VersionConstraint& constraint) {
  return constraint.toString().find("[unparsed]") == std::string::npos;
}

std::vector<VersionConstraint> lazy(std::initializer_list<const char*> texts) {
  std::vector<VersionConstraint> constraints;
  for (const char* text : texts) constraints.push_back(VersionConstraint::apply(text));
  return constraints;
}

// The whole text has to match, with its case and without surrounding blanks.
TEST(Latest, RecognisesExactTextsOnly) {
  EXPECT_EQ(Latest::apply("latest.release"), Latest::Release);
  EXPECT_EQ(Latest::apply("latest.stable"), Latest::Stable);
  EXPECT_EQ(Latest::apply("latest.integration"), Latest::Integration);
  for (const char* text : {"latest.Release", " latest.release", "latest.release ", "latest.", "latest", ""}) {
    EXPECT_EQ(Latest::apply(text), none) << text;
  }
}

TEST(Latest, TextsAndOrder) {
  EXPECT_EQ(Latest::Stable.asString(), "latest.stable");
  EXPECT_EQ(Latest::Release.asString(), "latest.release");
  EXPECT_EQ(Latest::Integration.asString(), "latest.integration");
  EXPECT_EQ(Latest::Stable.toString(), "Stable");
  EXPECT_EQ(Latest::Release.toString(), "Release");
  EXPECT_EQ(Latest::Integration.toString(), "Integration");
  // The order runs Stable, Release, Integration, which decides which selector a merge keeps.
  EXPECT_EQ(Latest::Integration.compare(Latest::Release), 1);
  EXPECT_EQ(Latest::Stable.compare(Latest::Release), -1);
  EXPECT_EQ(Latest::Release.compare(Latest::Release), 0);
  EXPECT_NE(Latest::Stable, Latest::Release);
}

TEST(VersionConstraint, Builders) {
  EXPECT_TRUE(VersionConstraint::fromVersion(Version("")).sameInstance(VersionConstraint::empty()));
  // The text decides: an empty one gives the shared empty constraint, and the version 2.0 passed
  // with it is dropped.
  EXPECT_TRUE(VersionConstraint::fromPreferred("", Version("2.0")).sameInstance(VersionConstraint::empty()));

  // "0" is a version like any other and is not folded into the empty constraint.
  const VersionConstraint zero = VersionConstraint::fromVersion(Version("0"));
  EXPECT_EQ(zero.asString(), "0");
  EXPECT_EQ(zero.interval(), VersionInterval::unbounded());
  EXPECT_EQ(zero.preferred(), v("0"));

  // Equal built constraints are one instance; one of the same text but
  // other parts is another.
  EXPECT_TRUE(VersionConstraint::fromVersion(Version("1")).sameInstance(VersionConstraint::fromVersion(Version("1"))));
  EXPECT_TRUE(VersionConstraint::from(VersionInterval::unbounded(), v("1"), none)
                  .sameInstance(VersionConstraint::fromVersion(Version("1"))));
  // fromVersion does not read its text as a range, so "[1.0,2.0)" becomes the preferred version
  // and the interval stays unbounded. The constraint built from an interval has the same text but
  // the bounds as its parts.
  const VersionConstraint rangeText = VersionConstraint::fromVersion(Version("[1.0,2.0)"));
  const VersionConstraint range = VersionConstraint::from({v("1.0"), v("2.0"), true, false}, none, none);
  EXPECT_EQ(range.asString(), rangeText.asString());
  EXPECT_EQ(rangeText.interval(), VersionInterval::unbounded());
  EXPECT_EQ(rangeText.preferred(), v("[1.0,2.0)"));
  EXPECT_EQ(range.interval().repr(), "[1.0,2.0)");
  EXPECT_EQ(range.preferred(), none);

  // Text and version are taken as given and are not checked against each other.
  const VersionConstraint mismatched = VersionConstraint::fromPreferred("1.0", Version("2.0"));
  EXPECT_EQ(mismatched.asString(), "1.0");
  EXPECT_EQ(mismatched.preferred(), v("2.0"));

  const VersionConstraint ranged = VersionConstraint::fromInterval("r", {v("1.0"), none, true, false});
  EXPECT_EQ(ranged.interval().repr(), "[1.0,)");
  EXPECT_EQ(ranged.preferred(), none);
  const VersionConstraint latest = VersionConstraint::fromLatest("l", Latest::Stable);
  EXPECT_EQ(latest.latest(), Latest::Stable);
  EXPECT_EQ(latest.interval(), VersionInterval::unbounded());

  EXPECT_EQ(VersionConstraint::fromVersion(Version("1.0")).toString(),
            "VersionConstraint.Eager(1.0, VersionInterval(None, None, false, false), Some(Version(1.0)), None)");
}

TEST(VersionConstraint, EmptyConstraintHasItsOwnInterval) {
  const VersionConstraint& empty = VersionConstraint::empty();
  EXPECT_EQ(empty.asString(), "");
  EXPECT_EQ(empty.preferred(), none);
  EXPECT_EQ(empty.latest(), none);
  const VersionInterval& interval = VersionConstraint::emptyInterval();
  EXPECT_EQ(empty.interval(), interval);
  EXPECT_NE(interval, VersionInterval::unbounded());
  EXPECT_EQ(interval.repr(), "(,)");
  // Prints as "(,)" yet is not the unbounded interval: it ends below 0, so 0-alpha lies inside
  // while 0 and 1.0 do not. This is why merging the empty constraint with an ordinary one fails
  // further down.
  EXPECT_TRUE(interval.contains(Version("0-alpha")));
  EXPECT_FALSE(interval.contains(Version("0")));
  EXPECT_FALSE(interval.contains(Version("1.0")));
  EXPECT_EQ(empty.generateString(), "");
  EXPECT_TRUE(empty.isValid());
}

TEST(VersionConstraint, EqualityAndHashUseTheTextOnly) {
  const VersionConstraint plain = VersionConstraint::fromVersion(Version("1.0"));
  const VersionConstraint ranged = VersionConstraint::fromInterval("1.0", {v("1.0"), v("2.0"), true, false});
  const VersionConstraint lazyOne = VersionConstraint::apply("1.0");
  // The two have different intervals and still count as equal, so equality alone does not prove
  // that two constraints accept the same versions.
  EXPECT_EQ(plain, ranged);
  EXPECT_EQ(plain.hash(), ranged.hash());
  EXPECT_EQ(lazyOne, plain);
  EXPECT_EQ(lazyOne.hash(), plain.hash());
  // Texts are compared as written, so 1.0 and 1.0.0 differ here even though the version order
  // treats them as a tie.
  EXPECT_NE(lazyOne, VersionConstraint::apply("1.0.0"));
  EXPECT_NE(plain, VersionConstraint::fromVersion(Version("1.0.0")));
  EXPECT_EQ(VersionConstraint::apply(""), VersionConstraint::empty());
  EXPECT_FALSE(parsedYet(lazyOne));  // equality and hashing never parse
}

TEST(VersionConstraint, LazyParsesOnFirstUseOnly) {
  const VersionConstraint constraint = VersionConstraint::apply("[1.0,2.0)");
  EXPECT_TRUE(constraint.isLazy());
  EXPECT_EQ(constraint.asString(), "[1.0,2.0)");
  // Has to come before the first call to interval(), after which the marker is replaced by the
  // parsed parts.
  EXPECT_EQ(constraint.toString(), "VersionConstraint.Lazy([1.0,2.0), [unparsed])");
  EXPECT_EQ(constraint.interval().repr(), "[1.0,2.0)");
  EXPECT_EQ(constraint.toString(),
            "VersionConstraint.Lazy([1.0,2.0), VersionInterval(Some(Version(1.0)), Some(Version(2.0)), true, false), "
            "None, None)");
  const VersionConstraint parsed = constraint.parsed();
  EXPECT_FALSE(parsed.isLazy());
  EXPECT_EQ(&constraint.interval(), &parsed.interval());  // kept, not parsed again
  // A constraint that is already parsed returns itself and makes no new instance.
  EXPECT_TRUE(parsed.parsed().sameInstance(parsed));

  const VersionConstraint selector = VersionConstraint::apply("latest.integration");
  // Selector text fills latest alone and is not taken for a preferred version.
  EXPECT_EQ(selector.latest(), Latest::Integration);
  EXPECT_EQ(selector.preferred(), none);
}

// Lazy constraints of one text alive at once share one parse, yet each is
// parsed, and shows it, only once it is used itself.
TEST(VersionConstraint, LazyConstraintsOfOneTextShareTheirParse) {
  const VersionConstraint first = VersionConstraint::apply("[1.0,2.0)");
  const VersionConstraint second = VersionConstraint::apply("[1.0,2.0)");
  const VersionConstraint other = VersionConstraint::apply("[1.0,3.0)");
  EXPECT_EQ(first.interval().repr(), "[1.0,2.0)");
  // The result already exists through first, but second does not show it until it is asked itself.
  EXPECT_EQ(second.toString(), "VersionConstraint.Lazy([1.0,2.0), [unparsed])");
  // Equal addresses show one shared parse; two separate parses would give equal intervals at
  // different places.
  EXPECT_EQ(&second.interval(), &first.interval());
  EXPECT_EQ(second.toString(), first.toString());
  EXPECT_NE(&other.interval(), &first.interval());
  EXPECT_EQ(other.interval().repr(), "[1.0,3.0)");
}

TEST(VersionConstraint, ConcurrentFirstUseSeesOneResult) {
  const VersionConstraint constraint = VersionConstraint::apply("[1.0,2.0)");
  const Version version("1.2.3-rc1");
  // Sized in advance, so each thread writes its own slot without a lock and no growth can move the
  // elements.
  std::vector<const VersionInterval*> intervals(8);
  std::vector<const std::vector<Version::Item>*> items(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    // The index is captured by value because the loop goes on changing its own copy while the
    // threads run.
    threads.emplace_back([&, i] {
      intervals[i] = &constraint.interval();
      items[i] = &version.items();
      (void)constraint.compareKey();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 1; i < intervals.size(); ++i) {
    // Compares pointers, so a second parse or a second item list would be noticed even if its
    // content were the same.
    EXPECT_EQ(intervals[i], intervals[0]);
    EXPECT_EQ(items[i], items[0]);
  }
  EXPECT_EQ(intervals[0]->repr(), "[1.0,2.0)");
  EXPECT_EQ(constraint.compareKey(), Version("1.0"));
}

// A constraint is valid when its bounds are not reversed and the preferred version does not exceed
// the upper bound. Lying below the lower bound is allowed: 0.5 passes for [1.0,2.0). At the upper
// bound the bracket decides, so 2.0 fails for [1.0,2.0) and passes for [1.0,2.0].
TEST(VersionConstraint, Validity) {
  struct Case {
    VersionInterval interval;
    std::optional<Version> preferred;
    bool valid;
  };
  const Case cases[] = {
      {{v("1.0"), v("2.0"), true, false}, v("0.5"), true},  {{v("1.0"), v("2.0"), true, false}, v("1.5"), true},
      {{v("1.0"), v("2.0"), true, false}, v("2.0"), false}, {{v("1.0"), v("2.0"), true, true}, v("2.0"), true},
      {{v("1.0"), v("2.0"), true, false}, v("3.0"), false}, {{v("1.0"), none, true, false}, v("0.1"), true},
      {{v("2.0"), v("1.0"), true, true}, none, false},      {VersionInterval::unbounded(), v("anything"), true},
  };
  for (const Case& c : cases) {
    const VersionConstraint constraint = VersionConstraint::from(c.interval, c.preferred, none);
    EXPECT_EQ(constraint.isValid(), c.valid) << constraint.toString();
  }
}

TEST(VersionConstraint, GenerateString) {
  const VersionInterval range{v("1.0"), v("2.0"), true, false};
  struct Case {
    VersionInterval interval;
    std::optional<Version> preferred;
    std::optional<Latest> latest;
    const char* text;
  };
  // An unbounded interval is left out as soon as another part follows. "&" joins an interval to
  // the next part and ";" joins a preferred version to a selector. The empty interval alone gives
  // an empty text, but before a preferred version it is written as "(,)".
  const Case cases[] = {
      {VersionInterval::unbounded(), v("1.5"), none, "1.5"},
      {range, v("1.5"), none, "[1.0,2.0)&1.5"},
      {VersionInterval::unbounded(), v("1.5"), Latest::Release, "1.5;latest.release"},
      {range, none, none, "[1.0,2.0)"},
      {range, v("1.5"), Latest::Integration, "[1.0,2.0)&1.5;latest.integration"},
      {range, none, Latest::Stable, "[1.0,2.0)&latest.stable"},
      {VersionInterval::unbounded(), none, none, "(,)"},
      {VersionConstraint::emptyInterval(), none, none, ""},
      {VersionConstraint::emptyInterval(), v("1.0"), none, "(,)&1.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VersionConstraint::generateString(c.interval, c.preferred, c.latest), c.text);
    // A constraint built from the same parts takes this generated text as its own, and with it its
    // equality and hash.
    EXPECT_EQ(VersionConstraint::from(c.interval, c.preferred, c.latest).asString(), c.text);
  }
  EXPECT_EQ(VersionConstraint::apply("[1.0,2.0)").generateString(), "[1.0,2.0)");
  // Without arguments the text is generated from the parsed parts, not copied from the input, so
  // "1.2+" comes back as the range it stands for.
  EXPECT_EQ(VersionConstraint::apply("1.2+").generateString(), "[1.2,1.2.max]");
}

TEST(VersionConstraint, CompareByKey) {
  const auto c = [](const char* text) { return VersionConstraint::apply(text); };
  EXPECT_LT(c("latest.release").compare(c("1.0")), 0);
  // Without a lower bound the key falls back to the empty version, which sorts below 1.0.
  EXPECT_LT(c("(,2.0]").compare(c("1.0")), 0);
  EXPECT_EQ(c("[1.0,2.0)").compare(c("1.0")), 0);
  EXPECT_GT(c("2.0").compare(c("[1.0,3.0)")), 0);
  EXPECT_EQ(c("latest.release").compareKey(), Version(""));
  EXPECT_EQ(c("[1.0,2.0)").compareKey(), Version("1.0"));
  // A preferred version takes precedence over the lower bound: the key is 1.5 here, while
  // [1.0,2.0) alone has 1.0.
  EXPECT_EQ(VersionConstraint::from({v("1.0"), none, true, false}, v("1.5"), none).compareKey(), Version("1.5"));
}

TEST(VersionConstraint, MergeOfNoneOrOne) {
  EXPECT_TRUE(VersionConstraint::merge({}).value().sameInstance(VersionConstraint::empty()));

  const std::vector<VersionConstraint> single = lazy({"[1.0,2.0)"});
  const std::optional<VersionConstraint> merged = VersionConstraint::merge(single);
  ASSERT_TRUE(merged);
  // A single constraint is handed back as the same instance and stays lazy, unlike the result of
  // merging several.
  EXPECT_TRUE(merged->sameInstance(single[0]));
  EXPECT_TRUE(merged->isLazy());

  // Being alone does not exempt a constraint from the validity check, and reversed bounds give no
  // result.
  EXPECT_EQ(VersionConstraint::merge(lazy({"[2.0,1.0]"})), none);
}

TEST(VersionConstraint, MergeOfSeveral) {
  // An empty text in the optional means the empty constraint, while none means that the inputs
  // cannot be merged.
  struct Case {
    std::vector<VersionConstraint> constraints;
    std::optional<std::string> text;
  };
  // Intervals are intersected and the greatest preferred version and selector are kept. A
  // preferred version above the range makes the merge fail, as with 3.0 for [1.0,2.0), while one
  // before its start is dropped, as with 0.5 there or 1.0 for (1.0,2.0). Among equal bounds or
  // versions the first input's spelling stays, so swapping 1.0 and 1.0.0 changes the resulting
  // text.
  const Case cases[] = {
      {lazy({"[1.0,2.0)", "1.5"}), "[1.0,2.0)&1.5"},
      {lazy({"1.5", "[1.0,2.0)"}), "[1.0,2.0)&1.5"},
      {lazy({"[1.0,2.0)", "0.5"}), "[1.0,2.0)"},
      {lazy({"[1.0,2.0)", "3.0"}), none},
      {lazy({"(1.0,2.0)", "1.0"}), "(1.0,2.0)"},
      {lazy({"[1.0,2.0)", "1.0"}), "[1.0,2.0)&1.0"},
      {lazy({"1.0", "2.0"}), "2.0"},
      {lazy({"2.0", "1.0"}), "2.0"},
      {lazy({"1.0", "1.0.0"}), "1.0"},
      {lazy({"1.0.0", "1.0"}), "1.0.0"},
      {lazy({"latest.release", "1.0"}), "1.0;latest.release"},
      {lazy({"latest.stable", "latest.integration"}), "latest.integration"},
      {lazy({"latest.integration", "latest.stable"}), "latest.integration"},
      {lazy({"[1.0,2.0)", "[1.5,3.0]"}), "[1.5,2.0)"},
      {lazy({"[1.0,2.0)", "[2.0,3.0)"}), none},
      {lazy({"[1.0,2.0)", "[1.0.0,3.0)"}), "[1.0,2.0)"},
      {lazy({"[1.0.0,3.0)", "[1.0,2.0)"}), "[1.0.0,2.0)"},
      {lazy({"1.2.+", "1.2.5"}), "[1.2,1.2.max]&1.2.5"},
      // Only the greatest preferred version counts, even when a lower one fits.
      {lazy({"[1.0,2.0)", "1.5", "2.5"}), none},
      {lazy({"[1.0,2.0)", "[2.0,1.0]"}), none},
      {{VersionConstraint::empty(), VersionConstraint::empty()}, ""},
      {{VersionConstraint::empty(), VersionConstraint::apply("1.0")}, none},
      {{VersionConstraint::empty(), VersionConstraint::apply("[1.0,)")}, none},
  };
  for (const Case& c : cases) {
    const std::optional<VersionConstraint> merged = VersionConstraint::merge(c.constraints);
    // Each text is quoted so that an empty constraint is still visible in the failure message.
    std::string inputs;
    for (const VersionConstraint& constraint : c.constraints) inputs += "'" + constraint.asString() + "' ";
    // Comparing optionals covers both outcomes at once: a failed merge matches none, and a
    // successful one has to match the text.
    EXPECT_EQ(merged ? std::optional<std::string>(merged->asString()) : none, c.text) << inputs;
    if (merged) {
      EXPECT_FALSE(merged->isLazy()) << inputs;
      EXPECT_TRUE(merged->isValid()) << inputs;
    }
  }
}

TEST(VersionConstraint, MergeKeepsTheFirstOfEqualPreferredVersions) {
  const std::optional<VersionConstraint> merged = VersionConstraint::merge(lazy({"[1.0,2.0)", "1.5", "1.5.0"}));
  ASSERT_TRUE(merged);
  // Checks the parts directly, since equality of constraints would look at the text alone.
  EXPECT_EQ(merged->interval(), (VersionInterval{v("1.0"), v("2.0"), true, false}));
  EXPECT_EQ(merged->preferred(), v("1.5"));
  EXPECT_EQ(merged->latest(), none);
}

TEST(ConstraintReconciliation, AllStrategiesMerge) {
  // Covers no input, reversed bounds, one constraint, a pair that merges, a pair in conflict, and
  // a mix of selector, version and range.
  const std::vector<std::vector<VersionConstraint>> inputs = {{},
                                                              lazy({"[2.0,1.0]"}),
                                                              lazy({"1.0"}),
                                                              lazy({"[1.0,2.0)", "1.5"}),
                                                              lazy({"[1.0,2.0)", "3.0"}),
                                                              lazy({"latest.release", "1.0", "[0.5,)"})};
  for (const auto& constraints : inputs) {
    const std::optional<VersionConstraint> expected = VersionConstraint::merge(constraints);
    for (const ConstraintReconciliation& strategy :
         {ConstraintReconciliation::Default, ConstraintReconciliation::SemVer, ConstraintReconciliation::Strict}) {
      // Both sides may be empty, so a strategy also has to fail where merge fails. When both hold
      // a constraint, their texts are what is compared.
      EXPECT_EQ(strategy.reconcile(constraints), expected) << strategy.toString();
    }
  }
  EXPECT_TRUE(ConstraintReconciliation::Default.reconcile({}).value().sameInstance(VersionConstraint::empty()));
  EXPECT_EQ(ConstraintReconciliation::Strict.reconcile(lazy({"[2.0,1.0]"})), none);
}

TEST(ConstraintReconciliation, NamesAndIdentity) {
  EXPECT_EQ(ConstraintReconciliation::Default.toString(), "Default");
  EXPECT_EQ(ConstraintReconciliation::SemVer.toString(), "SemVer");
  EXPECT_EQ(ConstraintReconciliation::Strict.toString(), "Strict");
  EXPECT_NE(ConstraintReconciliation::Default, ConstraintReconciliation::Strict);
  EXPECT_EQ(ConstraintReconciliation::SemVer, ConstraintReconciliation::SemVer);
  // Usable as keys: equal instances fall together, different ones stay apart.
  const std::unordered_set<ConstraintReconciliation> strategies{
      ConstraintReconciliation::Default, ConstraintReconciliation::Strict, ConstraintReconciliation::Default};
  // Three strategies went in, with Default twice, so two remain if hash and equality agree.
  EXPECT_EQ(strategies.size(), 2u);
  EXPECT_TRUE(strategies.contains(ConstraintReconciliation::Strict));
  EXPECT_FALSE(strategies.contains(ConstraintReconciliation::SemVer));
}

}  // namespace
}  // namespace dirizada::version
