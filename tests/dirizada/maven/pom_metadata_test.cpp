/*
 * Checks the two readers of repository metadata, Pom::versions and Pom::snapshotVersioning, and
 * the helper that makes up a snapshot version. Both readers need a groupId, an artifactId and a
 * versioning element, so they share one table of error cases. versionsOf and snapshotOf add the
 * coordinates and unwrap the result for the cases that must succeed. The remaining tests fix which
 * texts are trimmed, which malformed values become nullopt and when a snapshot entry is guessed.
 */
#include <gtest/gtest.h>

#include "dirizada/maven/pom.h"
#include "pom_test_support.h"

namespace dirizada::maven {
namespace {

using testing_support::errorOf;
using testing_support::parsed;
using testing_support::valueOf;

// Must stay above kRequiredPartCases, whose initializer reads it: globals in one source file are
// initialized in the order of their definitions.
const std::string kCoordinates = "<groupId>g</groupId><artifactId>a</artifactId>";

// The three checks both metadata readers make, in their order.
const std::vector<std::pair<std::string, std::string>> kRequiredPartCases = {
    {"", "Organization not found"},
    {"<groupId/><artifactId>a</artifactId><versioning/>", "Organization not found"},
    {"<artifactId>a</artifactId><versioning/>", "Organization not found"},
    {"<groupId>g</groupId>", "Name not found"},
    {"<groupId>g</groupId><artifactId/><versioning/>", "Name not found"},
    {kCoordinates, "Versioning info not found in metadata"},
    {kCoordinates + "<versions/>", "Versioning info not found in metadata"},
};

// The earliest missing part names the error, even when later ones are missing too. Empty
// coordinates count as missing, and a versions element directly under the root does not replace
// versioning.
TEST(PomVersions, RequiresCoordinatesAndVersioningInThatOrder) {
  for (const auto& [xml, expected] : kRequiredPartCases) {
    EXPECT_EQ(errorOf(Pom::versions(*parsed("<metadata>" + xml + "</metadata>"))), expected) << xml;
  }
}

// The root name can be chosen because the reader does not look at it; one case passes "other".
core::Versions versionsOf(const std::string& versioning, const std::string& root = "metadata") {
  return valueOf(Pom::versions(*parsed("<" + root + ">" + kCoordinates + versioning + "</" + root + ">")));
}

std::vector<version::Version> versionList(std::initializer_list<const char*> texts) {
  std::vector<version::Version> result;
  for (const char* text : texts) result.emplace_back(text);
  return result;
}

TEST(PomVersions, AnEmptyVersioningElementGivesDefaults) {
  EXPECT_EQ(versionsOf("<versioning/>"), core::Versions::empty());
  EXPECT_EQ(versionsOf("<versioning/>", "other"), core::Versions::empty());
}

// Texts stay untrimmed and repeated versions are kept, since nothing here sorts or merges them.
TEST(PomVersions, ReadsTextsAsWrittenInDocumentOrder) {
  // Four versions remain. The one outside the versions element, the empty one and the second
  // versions block drop out, and of "first<b/>second" only the text before the nested element
  // counts.
  core::Versions versions = versionsOf(
      "<versioning><latest> 2.0 </latest><release>1.9</release><version>outside</version>"
      "<versions><version>1.0</version><version/><version>not a version!</version><version>1.0</version>"
      "<version>first<b/>second</version></versions><versions><version>ignored</version></versions>"
      "<lastUpdated>20261221123456</lastUpdated></versioning>");
  EXPECT_EQ(versions.latest0.repr(), " 2.0 ");
  EXPECT_EQ(versions.release0.repr(), "1.9");
  EXPECT_EQ(versions.available0, versionList({"1.0", "not a version!", "1.0", "first"}));
  EXPECT_EQ(versions.lastUpdated, (util::DateTime{2026, 12, 21, 12, 34, 56}));
}

// The text must be fourteen digits with nothing around them; "2026.122112345" has the right length
// but fails on the dot. The fields are only cut out and not checked against a calendar, so month
// 13 comes through as it is.
TEST(PomVersions, LastUpdatedNeedsExactlyFourteenDigits) {
  const std::vector<std::pair<std::string, std::optional<util::DateTime>>> cases = {
      {"2026122112345", std::nullopt},
      {"202612211234567", std::nullopt},
      {" 20261221123456", std::nullopt},
      {"2026.122112345", std::nullopt},
      {"20261321123456", util::DateTime{2026, 13, 21, 12, 34, 56}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(versionsOf("<versioning><lastUpdated>" + text + "</lastUpdated></versioning>").lastUpdated, expected)
        << text;
  }
}

TEST(PomSnapshotVersioning, RequiresCoordinatesAndVersioningInThatOrder) {
  for (const auto& [xml, expected] : kRequiredPartCases) {
    EXPECT_EQ(errorOf(Pom::snapshotVersioning(*parsed("<metadata>" + xml + "</metadata>"))), expected) << xml;
  }
}

// Having both coordinates is not enough: they must also pass the character checks, and the message
// names the element at fault.
TEST(PomSnapshotVersioning, RefusesCoordinatesTheModuleCannotHold) {
  EXPECT_EQ(errorOf(Pom::snapshotVersioning(
                *parsed("<metadata><groupId>a/b</groupId><artifactId>a</artifactId><versioning/></metadata>"))),
            "groupId a/b contains invalid '/'");
  EXPECT_EQ(errorOf(Pom::snapshotVersioning(
                *parsed("<metadata><groupId>g</groupId><artifactId>a\\b</artifactId><versioning/></metadata>"))),
            "artifactId a\\b contains invalid '\\'");
}

// The coordinates can be replaced so that a case can give them unusual white space.
core::SnapshotVersioning snapshotOf(const std::string& rest, const std::string& coordinates = kCoordinates) {
  return valueOf(Pom::snapshotVersioning(*parsed("<metadata>" + coordinates + rest + "</metadata>")));
}

// Only the version is trimmed. The coordinates keep their spaces, so " g " stays as it is here
// although Pom::module would trim it, and latest and the listed values are also taken as written.
TEST(PomSnapshotVersioning, ReadsTheNewerFormWithListedEntries) {
  core::SnapshotVersioning snapshot = snapshotOf(
      "<version> 1.0-SNAPSHOT </version><versioning><latest> l </latest><release>r</release>"
      "<lastUpdated>20260102030405</lastUpdated>"
      "<snapshot><timestamp>20260102.030405</timestamp><buildNumber>7</buildNumber><localCopy>true</localCopy>"
      "</snapshot><snapshotVersions>"
      "<snapshotVersion><classifier>sources</classifier><extension>jar</extension>"
      "<value> 1.0-20260102.030405-7 </value><updated>20260102030405</updated></snapshotVersion>"
      "<snapshotVersion><value>1.0-x</value></snapshotVersion>"
      "<snapshotVersion/>"
      "</snapshotVersions></versioning>",
      "<groupId> g </groupId><artifactId>a </artifactId>");
  EXPECT_EQ(snapshot.module, core::Module::apply(core::Organization(" g "), core::ModuleName("a ")));
  EXPECT_EQ(snapshot.version0.repr(), "1.0-SNAPSHOT");
  EXPECT_EQ(snapshot.latest0.repr(), " l ");
  EXPECT_EQ(snapshot.release0.repr(), "r");
  EXPECT_EQ(snapshot.timestamp, "20260102.030405");
  EXPECT_EQ(snapshot.buildNumber, 7);
  EXPECT_EQ(snapshot.localCopy, true);
  EXPECT_EQ(snapshot.lastUpdated, (util::DateTime{2026, 1, 2, 3, 4, 5}));
  // Each snapshotVersion element gives an entry, even an empty one: missing texts become empty and
  // a missing date becomes nullopt.
  EXPECT_EQ(snapshot.snapshotVersions,
            (std::vector<core::SnapshotVersion>{
                {core::Classifier("sources"), core::Extension("jar"), version::Version(" 1.0-20260102.030405-7 "),
                 util::DateTime{2026, 1, 2, 3, 4, 5}},
                {core::Classifier(""), core::Extension(""), version::Version("1.0-x"), std::nullopt},
                {core::Classifier(""), core::Extension(""), version::Version(""), std::nullopt}}));
}

// Without listed entries, one is built from the version, timestamp and build number, with "*" for
// classifier and extension. "2.1-SNAPSHOT" loses its last eight characters and leaves "2.1-";
// adding "T", "-" and 5 gives "2.1-T-5".
TEST(PomSnapshotVersioning, MakesUpAnEntryForTheOlderForm) {
  const auto guessed = [](std::string value) {
    return std::vector<core::SnapshotVersion>{
        {core::Classifier("*"), core::Extension("*"), version::Version(std::move(value)), std::nullopt}};
  };
  // An empty snapshotVersions element counts as none listed. A missing timestamp is taken as
  // empty, hence "1.0--3", but without a build number no entry is made.
  const std::vector<std::pair<std::string, std::vector<core::SnapshotVersion>>> cases = {
      {"<version>2.1-SNAPSHOT</version><versioning><snapshot><timestamp>T</timestamp><buildNumber>5</buildNumber>"
       "</snapshot></versioning>",
       guessed("2.1-T-5")},
      {"<version>2.1-SNAPSHOT</version><versioning><snapshot><timestamp>T</timestamp><buildNumber>5</buildNumber>"
       "</snapshot><snapshotVersions/></versioning>",
       guessed("2.1-T-5")},
      {"<version>1.0-SNAPSHOT</version><versioning><snapshot><buildNumber>3</buildNumber></snapshot></versioning>",
       guessed("1.0--3")},
      {"<version>SNAPSHOT</version><versioning><snapshot><timestamp>T</timestamp><buildNumber>3</buildNumber>"
       "</snapshot></versioning>",
       guessed("T-3")},
      {"<versioning><snapshot><timestamp>T</timestamp><buildNumber>3</buildNumber></snapshot></versioning>",
       guessed("T-3")},
      {"<version>1.0-SNAPSHOT</version><versioning><snapshot><timestamp>T</timestamp></snapshot></versioning>", {}},
      {"<version>1.0-SNAPSHOT</version><versioning/>", {}},
  };
  for (const auto& [xml, expected] : cases) EXPECT_EQ(snapshotOf(xml).snapshotVersions, expected) << xml;
}

// Signs, spaces and letters are refused, while leading zeros and decimal digits of other scripts
// are accepted. 99999999999 does not fit in 32 bits and gives nullopt instead of a wrapped number.
TEST(PomSnapshotVersioning, BuildNumberAndLocalCopyAcceptOnlyExactForms) {
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> buildNumbers = {
      {"12", 12},
      {"0012", 12},
      {"\xd9\xa3", 3},  // ARABIC-INDIC DIGIT THREE
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {" 5 ", std::nullopt},
      {"", std::nullopt},
      {"5a", std::nullopt},
      {"1.0", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& [text, expected] : buildNumbers) {
    EXPECT_EQ(
        snapshotOf("<versioning><snapshot><buildNumber>" + text + "</buildNumber></snapshot></versioning>").buildNumber,
        expected)
        << text;
  }
  // Only the two lower-case words count; any other text gives nullopt, which keeps it distinct
  // from false.
  const std::vector<std::pair<std::string, std::optional<bool>>> localCopies = {
      {"true", true}, {"false", false}, {"TRUE", std::nullopt}, {" true", std::nullopt}};
  for (const auto& [text, expected] : localCopies) {
    EXPECT_EQ(snapshotOf("<versioning><snapshot><localCopy>" + text + "</localCopy></snapshot></versioning>").localCopy,
              expected)
        << text;
  }
  // Without a snapshot element the timestamp is an empty text, while the other two are nullopt.
  core::SnapshotVersioning bare = snapshotOf("<versioning/>");
  EXPECT_EQ(bare.timestamp, "");
  EXPECT_EQ(bare.buildNumber, std::nullopt);
  EXPECT_EQ(bare.localCopy, std::nullopt);
}

// The eight characters are cut without a look at what they are, so "12345678" leaves nothing and
// gives "T-3". An empty version is allowed: with an empty timestamp and build 0 only "-0" remains.
TEST(PomGuessedSnapshotVersion, DropsTheLastEightCharactersOfTheVersion) {
  EXPECT_EQ(Pom::guessedSnapshotVersion("1.0-SNAPSHOT", "T", 3).value0.repr(), "1.0-T-3");
  EXPECT_EQ(Pom::guessedSnapshotVersion("12345678", "T", 3).value0.repr(), "T-3");
  EXPECT_EQ(Pom::guessedSnapshotVersion("", "", 0).value0.repr(), "-0");
  // The accented letter takes two bytes in UTF-8 and must come out whole in front of the "-".
  EXPECT_EQ(Pom::guessedSnapshotVersion("\xc3\xa9-SNAPSHOT", "T", 1).value0.repr(), "\xc3\xa9-T-1");
}

}  // namespace
}  // namespace dirizada::maven
