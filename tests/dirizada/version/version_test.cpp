/*
 * Checks how version text is cut into items, how those items are ordered, and how versions share
 * their tokenised state. The tokenizer yields numbers, tags, build metadata and the Min and Max
 * markers, and comparison then walks two item lists side by side. Equality and hashing ignore the
 * items and use the raw text, so two versions can compare as 0 and still be unequal. Equal texts
 * share one item list while a version holding it is alive, which the last tests observe through
 * addresses.
 */
#include "dirizada/version/version.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace dirizada::version {
namespace {

// Joins the items' debug texts, so a single string comparison checks their kinds as well as their
// values and order.
std::string itemsText(std::string_view text) {
  std::string out;
  for (const Version::Item& item : Version::itemsOf(text)) {
    if (!out.empty()) out += ", ";
    out += item.toString();
  }
  return out;
}

// Cuts fall at separators and also between digits and letters, so 1a2 gives three items. A gap
// where an item is expected counts as zero: 1..2 becomes 1, 0, 2, and empty text becomes 0. Tags
// are folded to lower case, but build metadata keeps its case and runs from the first plus to the
// end, later pluses included.
TEST(VersionTokenizer, CutsTextsIntoItems) {
  struct Case {
    std::string text;
    std::string items;
  };
  // x, * and a plus mean Max only directly after a dot, so 1.x ends in Max while 1-x ends in a
  // tag; the words max and min need no dot. The length of a digit run, leading zeros included,
  // picks the number kind: nine digits give a Number, ten give a BigNumber, so 0000000001 is
  // BigNumber(1).
  const Case cases[] = {
      {"1.0", "Number(1), Number(0)"},
      {"1.0.0", "Number(1), Number(0), Number(0)"},
      {"1.0-SNAPSHOT", "Number(1), Number(0), Tag(snapshot)"},
      {"2.13.0-RC1", "Number(2), Number(13), Number(0), Tag(rc), Number(1)"},
      {"1a2", "Number(1), Tag(a), Number(2)"},
      {"1.0-M1", "Number(1), Number(0), Tag(m), Number(1)"},
      {"1.0~beta", "Number(1), Number(0), Tag(~), Tag(beta)"},
      {"1.2.3+build.5", "Number(1), Number(2), Number(3), BuildMetadata(build.5)"},
      {"1.0+", "Number(1), Number(0), BuildMetadata()"},
      {"+1", "Number(0), BuildMetadata(1)"},
      {"1+a+b", "Number(1), BuildMetadata(a+b)"},
      {"1+ABC", "Number(1), BuildMetadata(ABC)"},
      {"1.x", "Number(1), Max"},
      {"1.X", "Number(1), Max"},
      {"1.max", "Number(1), Max"},
      {"1.MAX", "Number(1), Max"},
      {"1.x1", "Number(1), Max, Number(1)"},
      {"1x", "Number(1), Tag(x)"},
      {"1-x", "Number(1), Tag(x)"},
      {"x", "Tag(x)"},
      {"1.xy", "Number(1), Tag(xy)"},
      {"1.maximum", "Number(1), Tag(maximum)"},
      {"max", "Max"},
      {"1-min", "Number(1), Min"},
      {"min.1", "Min, Number(1)"},
      {"1.+", "Number(1), Max, BuildMetadata()"},
      {"1.+.3", "Number(1), Max, BuildMetadata(.3)"},
      {"1..2", "Number(1), Number(0), Number(2)"},
      {".1", "Number(0), Number(1)"},
      {"-1", "Number(0), Number(1)"},
      {"1.", "Number(1), Number(0)"},
      {"", "Number(0)"},
      {"1 2", "Number(1), Tag( ), Number(2)"},
      {"1.*", "Number(1), Max"},
      {"*", "Tag(*)"},
      {"1-*", "Number(1), Tag(*)"},
      {"1.**", "Number(1), Tag(**)"},
      {"0000000001", "BigNumber(1)"},
      {"0000000000", "BigNumber(0)"},
      {"999999999", "Number(999999999)"},
      {"12345678901234567890", "BigNumber(12345678901234567890)"},
      {"1.0-\xCE\xB2", "Number(1), Number(0), Tag(\xCE\xB2)"},     // Greek small beta
      {"1.0-\xCE\x92", "Number(1), Number(0), Tag(\xCE\xB2)"},     // capital beta folds
      {"1.\xD9\xA3", "Number(1), Number(3)"},                      // Arabic-Indic three
      {"1-I", "Number(1), Tag(i)"},                                // never a dotless i
      {"1-\xF0\x9F\x98\x80", "Number(1), Tag(\xF0\x9F\x98\x80)"},  // two surrogate units of class other
  };
  for (const Case& c : cases) EXPECT_EQ(itemsText(c.text), c.items) << c.text;
}

TEST(VersionTokenizer, KeepsSeparatorsBesideItems) {
  const Version::Tokenizer::Result tokens = Version::Tokenizer::apply("1.0-rc_2a+m");
  // The first item has no separator before it, so it is held apart; the five items in rest each
  // carry the separator that precedes them, with None where letters follow digits directly.
  EXPECT_EQ(tokens.first, Version::Item(Version::Number{1}));
  std::vector<std::string> separators;
  for (const auto& [separator, item] : tokens.rest) separators.emplace_back(toString(separator));
  EXPECT_EQ(separators, (std::vector<std::string>{"Dot", "Hyphen", "Underscore", "None", "Plus"}));
}

TEST(VersionTag, LevelsAndPreRelease) {
  struct Case {
    std::string value;
    int level;
  };
  // Unknown words share level -5 with m, just above dev, and level 0 means the tag adds nothing to
  // a release. Upper-case RC lands among the unknown words because Tag does not fold case itself;
  // the tokenizer does that beforehand.
  const Case cases[] = {
      {"dev", -6}, {"foo", -5},      {"m", -5}, {"a", -4}, {"alpha", -4}, {"b", -3}, {"beta", -3}, {"rc", -2},
      {"cr", -2},  {"snapshot", -1}, {"", 0},   {"ga", 0}, {"final", 0},  {"sp", 1}, {"bin", 1},   {"RC", -5},
  };
  for (const Case& c : cases) {
    const Version::Tag tag(c.value);
    EXPECT_EQ(tag.level(), c.level) << c.value;
    EXPECT_EQ(tag.isPreRelease(), c.level < 0) << c.value;
    EXPECT_EQ(Version::Item(tag).compareToEmpty(), (c.level > 0) - (c.level < 0)) << c.value;
  }
}

TEST(VersionItem, EmptinessAndEquality) {
  // Empty items do not change the order when they trail a version, which is why 1.0.0 ties with
  // 1.0. Build metadata is empty whatever it says.
  EXPECT_TRUE(Version::Item(Version::Number{0}).isEmpty());
  EXPECT_TRUE(Version::Item(Version::BigNumber{"0"}).isEmpty());
  EXPECT_TRUE(Version::Item(Version::BuildMetadata{"x"}).isEmpty());
  EXPECT_FALSE(Version::Item(Version::BigNumber{"1"}).isEmpty());
  EXPECT_EQ(Version::Item(Version::Min{}).compareToEmpty(), -1);
  EXPECT_EQ(Version::Item(Version::Max{}).compareToEmpty(), 1);
  // Different kinds are never equal, even where they compare as equal.
  const Version::Item small = Version::Number{1}, big = Version::BigNumber{"1"};
  EXPECT_NE(small, big);
  EXPECT_EQ(small.compare(big), 0);
  EXPECT_EQ(Version::Item(Version::Tag("a")).compare(Version::Tag("alpha")), 0);
  EXPECT_NE(Version::Item(Version::Tag("a")), Version::Item(Version::Tag("alpha")));
}

TEST(VersionItem, BigNumbersCompareByValue) {
  struct Case {
    Version::Item a;
    Version::Item b;
    int sign;
  };
  // A longer digit string is the larger number: 99999999999 is below 100000000000, although
  // comparing them as text would say the opposite. Mixed kinds are compared by value too, in both
  // directions.
  const Case cases[] = {
      {Version::BigNumber{"1234567890"}, Version::Number{999999999}, 1},
      {Version::BigNumber{"1234567890"}, Version::BigNumber{"1234567891"}, -1},
      {Version::BigNumber{"99999999999"}, Version::BigNumber{"100000000000"}, -1},
      {Version::BigNumber{"0"}, Version::Number{0}, 0},
      {Version::BigNumber{"5"}, Version::Number{7}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.compare(c.b), c.sign) << c.a.toString() << " " << c.b.toString();
    EXPECT_EQ(c.b.compare(c.a), -c.sign) << c.a.toString() << " " << c.b.toString();
  }
}

// Reduces a comparison to -1, 0 or 1, so the tests depend on its sign and not on its size.
int sign(int value) { return (value > 0) - (value < 0); }

TEST(VersionOrder, ComparesByItemsInBothDirections) {
  struct Case {
    std::string first;
    int sign;
    std::string second;
  };
  // An item with no partner is compared with emptiness: 1.0-rc1 is below 1.0 because rc has a
  // negative level, and 1.0-sp is above it. A number above zero beats any tag here, so 1.0-sp1
  // stays below 1.0.1. Tags on the same level fall back to their text, which puts bar before foo.
  const Case cases[] = {
      {"1.0", 0, "1.0.0"},
      {"1", 0, "1.0-ga"},
      {"1.0.final", 0, "1.0"},
      {"1.0-0", 0, "1.0"},
      {"", 0, "0"},
      {"1.0-rc1", -1, "1.0"},
      {"1.0-SNAPSHOT", -1, "1.0"},
      {"1.0-rc1", -1, "1.0-SNAPSHOT"},
      {"1.0-beta", -1, "1.0-rc1"},
      {"1.0-alpha", -1, "1.0-beta"},
      {"1.0-M1", -1, "1.0-alpha"},
      {"1.0-dev", -1, "1.0-M1"},
      {"1.0-a", 0, "1.0-alpha"},
      {"1.0-rc", 0, "1.0-cr"},
      {"1.0-bar", -1, "1.0-foo"},
      {"1.0-FOO", 0, "1.0-foo"},
      {"1.0", -1, "1.0-sp"},
      {"1.0-sp", -1, "1.0.1"},
      {"1.0-sp1", -1, "1.0.1"},
      {"1.0.1", 0, "1.0-1"},
      {"1.0", -1, "1.0-1"},
      {"1.0-SNAPSHOT", 0, "1.0.0-SNAPSHOT"},
      {"1.2.3+build.5", 0, "1.2.3"},
      {"1.2.3+a", 0, "1.2.3+b"},
      {"1.999", -1, "1.x"},
      {"1.x", -1, "2"},
      {"1.min", -1, "1.0-dev"},
      {"0.0.1", -1, "0.1"},
      {"999999999", -1, "1234567890"},
      {"0000000001", 0, "1"},
      {"1.0a", -1, "1.0"},
      {"2.13.0-RC1", -1, "2.13.0"},
      {"1.0", -1, "1.0.0.0.1"},
      {"+1", 0, "0"},
      {"1.max", 0, "1.x"},
      {"1-min", 0, "1.min"},
      {"1.0-ga", 0, "1.0-0"},
      {"1.0-final", 0, "1.0"},
  };
  for (const Case& c : cases) {
    const Version first(c.first), second(c.second);
    EXPECT_EQ(sign(first.compare(second)), c.sign) << c.first << " vs " << c.second;
    EXPECT_EQ(sign(second.compare(first)), -c.sign) << c.second << " vs " << c.first;
  }
}

TEST(VersionOrder, EqualityInOrderIsNotTransitiveAroundEmptyTags) {
  // The items are 1, final, 0, final and 1, final, final. Against 1 alone, everything left over is
  // empty, so both tie with it. Against each other, the third items are 0 and final, and a number
  // outranks an empty tag. Code that sorts or groups versions therefore cannot treat a result of 0
  // as an equivalence.
  const Version one("1"), zeroBetween("1-final_.final"), tagsOnly("1.final-final");
  EXPECT_EQ(zeroBetween.compare(one), 0);
  EXPECT_EQ(tagsOnly.compare(one), 0);
  EXPECT_GT(zeroBetween.compare(tagsOnly), 0);
}

TEST(VersionOrder, ListCompareIgnoresBuildMetadataAnywhere) {
  // The tokenizer puts metadata last, so this list is built by hand. If metadata were compared in
  // place, it would meet the 2 and the lists would no longer tie.
  const std::vector<Version::Item> withMetadata{Version::Number{1}, Version::BuildMetadata{"x"}, Version::Number{2}};
  const std::vector<Version::Item> plain{Version::Number{1}, Version::Number{2}};
  EXPECT_EQ(Version::listCompare(withMetadata, plain), 0);
  EXPECT_EQ(Version::listCompare({}, plain), -1);
  EXPECT_EQ(Version::listCompare({}, {}), 0);
}

TEST(Version, EqualityAndHashUseTheTextOnly) {
  EXPECT_NE(Version("1.0"), Version("1.0.0"));
  // Both tokenise to the same items, since tags are folded, yet they stay different versions
  // because the texts differ.
  EXPECT_NE(Version("1.0-RC1"), Version("1.0-rc1"));
  EXPECT_EQ(Version("1.0"), Version("1.0"));
  EXPECT_EQ(Version("1.0").hash(), Version("1.0").hash());
  EXPECT_EQ(std::hash<Version>{}(Version("x y")), Version("x y").hash());
  EXPECT_EQ(Version(" 1.0 ").repr(), " 1.0 ");
  EXPECT_EQ(Version("1.0-RC1").toString(), "Version(1.0-RC1)");
}

TEST(Version, Emptiness) {
  // A version is empty when all its items are; +1 qualifies because it reads as 0 followed by
  // metadata.
  for (const char* text : {"", "0", "0.0", "0.0.0", "0-final", "0+abc", "+1", "0000000000"}) {
    EXPECT_TRUE(Version(text).isEmpty()) << text;
  }
  // Not being empty does not mean being above zero: 0-rc and 0.min sort below it.
  for (const char* text : {"1", "0.1", "0-rc", "0-sp", "0.x", "0.min", "a"}) {
    EXPECT_FALSE(Version(text).isEmpty()) << text;
  }
}

TEST(Version, CopiesShareTheTokenisedItems) {
  const Version original("1.2.3");
  const Version copy = original;  // NOLINT: the copy is the point
  EXPECT_EQ(&original.items(), &copy.items());
}

TEST(Version, EqualTextsShareOneStateWhileEitherLives) {
  const Version held("1.2.3");
  // The temporary lives until the end of the statement, and held keeps the state alive throughout,
  // so the addresses can be compared.
  EXPECT_EQ(&Version("1.2.3").items(), &held.items());
  EXPECT_NE(&Version("1.2.3.0").items(), &held.items());
  // Made from many threads at once, equal texts still meet in one state.
  std::vector<const std::vector<Version::Item>*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Each thread writes its own slot, so no lock is needed, and i is captured by value because
    // the loop moves on. The stored pointer stays valid after the temporary dies as long as it
    // points into the state that held owns.
    threads.emplace_back([&, i] { seen[i] = &Version(std::string("1.2.3")).items(); });
  }
  // Joining first makes the threads' writes visible before seen is read.
  for (std::thread& thread : threads) thread.join();
  for (const auto* items : seen) EXPECT_EQ(items, &held.items());
}

}  // namespace
}  // namespace dirizada::version
