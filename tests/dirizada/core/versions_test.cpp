/*
 * Pins how a Versions listing ranks its entries for each Latest kind or for an interval, and how
 * it and DateTime compare, hash and print. Most listings are built by listing() from plain texts,
 * and drain() then pulls the candidate stream dry, so a whole ordering can be compared as a list
 * of strings. In the general stream the named latest and release versions lead when the kind
 * admits them, and the available versions follow from highest to lowest. The interval stream has
 * its own rule for the leading entry.
 */
#include "dirizada/core/versions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirizada/version/version_parse.h"

namespace dirizada::core {
namespace {

using util::DateTime;

using version::Latest;
using version::Version;
using version::VersionInterval;

// Order and duplicates are kept as given, because several cases below depend on the listing order
// or on a repeated entry.
std::vector<Version> versions(std::initializer_list<const char*> texts) {
  std::vector<Version> result;
  for (const char* text : texts) result.emplace_back(text);
  return result;
}

// An empty text stands for "no such version": Versions::empty() prints the same two empty
// versions. The last field, the update time, is left unset and is added with withLastUpdated where
// a test needs it.
Versions listing(const char* latest, const char* release, std::initializer_list<const char*> available) {
  return Versions{Version(latest), Version(release), versions(available), std::nullopt};
}

// Candidates is a one-way stream: next() gives one version per call and nullopt at the end, which
// stops the loop. Texts rather than Version values are collected, so that 1.0 and 1.0.0, which tie
// in order, can still be told apart.
std::vector<std::string> drain(Versions::Candidates candidates) {
  std::vector<std::string> texts;
  while (std::optional<Version> next = candidates.next()) texts.push_back(next->repr());
  return texts;
}

using Texts = std::vector<std::string>;

// Each row gives a listing, a kind and the full expected stream, so a missing, extra or misplaced
// entry fails.
TEST(Versions, CandidateStreamsByKind) {
  struct Case {
    Versions listing;
    Latest kind;
    Texts expected;
  };
  const Versions snapshotLatest = listing("2.0-SNAPSHOT", "1.9", {"1.0", "1.9", "2.0-SNAPSHOT"});
  // With no named picks, the kinds act as plain filters over the descending order. Integration
  // keeps all four entries, Release drops 2.0-SNAPSHOT, and Stable drops 1.5-RC1 as well.
  const Versions noPicks = listing("", "", {"1.0", "2.0-SNAPSHOT", "1.5-RC1", "1.2"});
  // The named release is itself a candidate build: Release leads with 1.0-RC1, while Stable passes
  // over it and starts at 0.9.
  const Versions candidateRelease = listing("", "1.0-RC1", {"0.9", "1.0-RC1"});
  const Case cases[] = {
      {snapshotLatest, Latest::Integration, {"2.0-SNAPSHOT", "1.9", "1.0"}},
      {snapshotLatest, Latest::Release, {"1.9", "1.0"}},
      {snapshotLatest, Latest::Stable, {"1.9", "1.0"}},
      {noPicks, Latest::Integration, {"2.0-SNAPSHOT", "1.5-RC1", "1.2", "1.0"}},
      {noPicks, Latest::Release, {"1.5-RC1", "1.2", "1.0"}},
      {noPicks, Latest::Stable, {"1.2", "1.0"}},
      {candidateRelease, Latest::Release, {"1.0-RC1", "0.9"}},
      {candidateRelease, Latest::Stable, {"0.9"}},
      // The release stream skips a snapshot latest version.
      {listing("1.5-SNAPSHOT", "", {"1.5-SNAPSHOT", "1.4"}), Latest::Release, {"1.4"}},
      // ...but takes the release version as named, suffix or not.
      {listing("", "1.5-SNAPSHOT", {"1.4"}), Latest::Release, {"1.5-SNAPSHOT", "1.4"}},
      // The suffix test is case-sensitive.
      {listing("", "", {"1.0", "2.0-snapshot"}), Latest::Release, {"2.0-snapshot", "1.0"}},
      // The tail never repeats a leading candidate.
      {listing("2.0", "", {"1.0", "2.0"}), Latest::Integration, {"2.0", "1.0"}},
      {listing("2.0", "1.0", {"1.0", "2.0", "1.5"}), Latest::Integration, {"2.0", "1.0", "1.5"}},
      // Equal in order, different texts: the later listed comes first.
      {listing("", "", {"1.0", "1.0.0"}), Latest::Integration, {"1.0.0", "1.0"}},
      {listing("", "", {"1.1", "1.1", "1.0"}), Latest::Integration, {"1.1", "1.0"}},
      {Versions::empty(), Latest::Integration, {}},
      {Versions::empty(), Latest::Stable, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(drain(c.listing.candidates(c.kind)), c.expected) << c.listing.toString();
}

// latest(kind) must agree with the head of the stream for that kind; an empty stream gives nullopt
// rather than an empty Version.
TEST(Versions, LatestIsTheFirstCandidate) {
  const Versions snapshotLatest = listing("2.0-SNAPSHOT", "1.9", {"1.0", "1.9", "2.0-SNAPSHOT"});
  EXPECT_EQ(snapshotLatest.latest(Latest::Integration), Version("2.0-SNAPSHOT"));
  EXPECT_EQ(snapshotLatest.latest(Latest::Release), Version("1.9"));
  EXPECT_EQ(snapshotLatest.latest(Latest::Stable), Version("1.9"));
  EXPECT_EQ(Versions::empty().latest(Latest::Release), std::nullopt);
}

TEST(Versions, Stability) {
  // These hold no letters and no long digit run. Five digits in a row still count as stable, as do
  // the empty text and odd separators such as 1..2.
  for (const char* text : {"1.2.3", "1.0-1", "12345.1", "", "1..2", "1_2"}) {
    EXPECT_TRUE(Versions::isStable(Version(text))) << text;
  }
  // A letter anywhere makes a version unstable, even in 1.0.Final, and so does a long run of
  // digits: 123456 has six, one more than the 12345 accepted above. The last text shows that a
  // letter outside ASCII counts too.
  for (const char* text : {"1.0-RC1", "2.0.0-M1", "1.0.Final", "1.0-SNAPSHOT", "1.0-20240131", "123456", "1.\u00e9"}) {
    EXPECT_FALSE(Versions::isStable(Version(text))) << text;
  }
}

TEST(Versions, CandidatesInInterval) {
  const auto interval = [](const char* text) { return version::VersionParse::versionInterval(text).value(); };
  struct Case {
    Versions listing;
    VersionInterval interval;
    Texts expected;
  };
  // The release version leads if it lies in the interval, otherwise the highest available version
  // that fits does. For [1.0,2.0) the upper bound is open, so a release of 2.0 is dropped and the
  // stream starts at 1.5.
  const Case cases[] = {
      {listing("", "2.0", {"1.0", "1.5", "2.0", "2.1"}), interval("[1.0,2.0)"), {"1.5", "1.0"}},
      {listing("", "1.5", {"1.0", "1.5", "2.0", "2.1"}), interval("[1.0,2.0)"), {"1.5", "1.0"}},
      // The latest version plays no part.
      {listing("1.7", "", {"1.0"}), interval("[1.0,2.0)"), {"1.0"}},
      // An empty release version is tested like any other.
      {listing("", "", {"1.0", "0.5"}), interval("(,1.0]"), {"", "1.0", "0.5"}},
      {listing("", "", {"1.0"}), interval("[1.0,2.0)"), {"1.0"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drain(c.listing.candidatesInInterval(c.interval)), c.expected) << c.interval.repr();
}

TEST(DateTime, OrdersFieldByField) {
  const DateTime endOfJanuary{2024, 1, 31, 23, 59, 59};
  const DateTime startOfFebruary{2024, 2, 1, 0, 0, 0};
  // Only the sign of compare() is promised, so the tests check it against zero. The January value
  // has larger day and time fields, yet the month decides first.
  EXPECT_LT(endOfJanuary.compare(startOfFebruary), 0);
  EXPECT_GT(startOfFebruary.compare(endOfJanuary), 0);
  EXPECT_EQ(endOfJanuary.compare(endOfJanuary), 0);
  // Fields are compared as plain numbers without being normalised, so a second of -1 is accepted
  // and sorts before 0.
  EXPECT_LT((DateTime{2024, 1, 1, 0, 0, -1}).compare(DateTime{2024, 1, 1, 0, 0, 0}), 0);
}

TEST(DateTime, TextAndHash) {
  const DateTime value{2024, 1, 31, 23, 59, 59};
  EXPECT_EQ(value.toString(), "DateTime(2024, 1, 31, 23, 59, 59)");
  // The exact number is pinned, so a change to the hash formula or to the order of the fields
  // shows up here.
  EXPECT_EQ(value.hash(), 554958189);
}

TEST(Versions, TextEqualityAndCopies) {
  const Versions value = listing("2.0", "1.9", {"1.0"}).withLastUpdated(DateTime{2024, 1, 2, 3, 4, 5});
  EXPECT_EQ(value.toString(),
            "Versions(Version(2.0), Version(1.9), List(Version(1.0)), Some(DateTime(2024, 1, 2, 3, 4, 5)))");
  EXPECT_EQ(Versions::empty().toString(), "Versions(Version(), Version(), List(), None)");
  // Replacing a field with an equal value must leave both equality and hash unchanged.
  EXPECT_EQ(value, value.withLatest0(Version("2.0")));
  EXPECT_EQ(value.hash(), value.withLatest0(Version("2.0")).hash());
  // Equality is stricter than ordering: 1.0 and 1.0.0 tie when sorted, but listings that hold one
  // or the other are not equal.
  EXPECT_NE(value, value.withAvailable0(versions({"1.0.0"})));
  EXPECT_NE(value, value.withRelease0(Version("1.9.0")));
}

}  // namespace
}  // namespace dirizada::core
