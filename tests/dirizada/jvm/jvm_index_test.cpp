/*
 * Checks the JVM index from raw JSON to lookup answers. Indexes are read from bytes, from the
 * first suitable jar in a list, or from the jars of a fetched module, and each route ends in the
 * same structure: content keyed by OS, CPU, JDK name and version, plus a name prefix that differs
 * between the full and the short form. Lookups then pick the versions that satisfy a constraint
 * and split their descriptors into archive type and URL. Small helpers turn results and errors
 * into text so that tables of cases can compare both.
 */
#include "dirizada/jvm/jvm_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/module.h"
#include "platform/concurrency.h"
#include "platform/failure.h"
#include "recording_logger.h"
#include "support/failure_text.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace dirizada::jvm {
namespace {

using ::testing::HasSubstr;
using testing_support::TempDir;

// The span borrows the string's storage, so the text must outlive every use of it. A temporary
// passed straight into a read call lives long enough, since it lasts to the end of the full
// expression.
std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A read error is recorded as a test failure and an empty index is returned, so the calling test
// goes on and right() is not called on an error.
JvmIndex fullIndex(const std::string& json) {
  auto index = JvmIndex::fromBytes(bytes(json));
  if (index.isLeft()) ADD_FAILURE() << platform::describe(index.left());
  return index.isLeft() ? JvmIndex{} : index.right();
}

// The word "read" stands for success, which lets a row that unexpectedly parses fail with a
// readable mismatch.
std::string readError(const std::string& json) {
  auto index = JvmIndex::fromBytes(bytes(json));
  return index.isLeft() ? platform::describe(index.left()) : "read";
}

/// A short index of `count` members of the name object, the last of them `last`.
std::string shortIndexWithMembers(int count, const std::string& last) {
  // The loop writes count - 1 members, each with its comma, and the last name closes the object
  // without one. A count of 3 with last z gives n0, n1 and z. Passing n0 as the last name makes a
  // duplicate key while the member count stays the same.
  std::string json = "{";
  for (int i = 0; i + 1 < count; ++i) json += "\"n" + std::to_string(i) + "\": {},";
  return json + "\"" + last + "\": {}}";
}

TEST(JvmIndexReadTest, ObjectsHoldAtMost1024Members) {
  auto read = [](const std::string& json) {
    auto index = JvmIndex::shortIndexFromBytes(bytes(json), "linux", "amd64");
    return index.isLeft() ? platform::describe(index.left()) : "read";
  };
  // 1024 members is the highest accepted count. The third case has 1025 members but only 1024
  // distinct names and still fails, so the limit counts insertions and not the resulting map size.
  EXPECT_EQ(read(shortIndexWithMembers(1024, "last")), "read");
  EXPECT_THAT(read(shortIndexWithMembers(1025, "last")), HasSubstr("too many map inserts"));
  EXPECT_THAT(read(shortIndexWithMembers(1025, "n0")), HasSubstr("too many map inserts"));
}

TEST(JvmIndexReadTest, DocumentShapes) {
  // Null is refused for a descriptor, which must be a string, though it is accepted where an
  // object is expected. The other rows cover a trailing comma, a missing comma, text after the
  // document and an array in place of an object.
  const std::pair<std::string, std::string> failures[] = {
      {R"({"linux": {"amd64": {"jdk@t": {"17": null}}}})", "expected '\"'"},
      {R"({"linux": {"amd64": {"jdk@t": {"17": 17}}}})", "expected '\"'"},
      {R"({"linux": {"amd64": {},}})", "expected '\"'"},
      {R"({"linux": {"amd64": {}} "x": {}})", "expected '}' or ','"},
      {R"({"linux": {}} x)", "expected end of input"},
      {R"({"linux": [1]})", "expected '{' or null"},
  };
  for (const auto& [json, error] : failures) EXPECT_THAT(readError(json), HasSubstr(error)) << json;

  // A null document or a null object at the OS or CPU level reads as empty. The key itself is
  // kept, so darwin stays present with no CPUs below it.
  EXPECT_EQ(fullIndex("null").content, JvmIndex::Content{});
  EXPECT_EQ(fullIndex("{}").content, JvmIndex::Content{});
  EXPECT_EQ(fullIndex(R"({"linux": {"amd64": null}, "darwin": null})").content,
            (JvmIndex::Content{{"linux", {{"amd64", {}}}}, {"darwin", {}}}));
  // A later duplicate replaces the earlier value whole, without merging.
  EXPECT_EQ(fullIndex(R"({"linux": {"amd64": {"jdk@t": {"17": "tgz+u"}}}, "linux": {}})").content,
            (JvmIndex::Content{{"linux", {}}}));
  // The prefix is set even for an empty full index, because it belongs to the format and not to
  // the entries read.
  EXPECT_EQ(fullIndex("{}").jdkNamePrefix, "jdk@");
}

TEST(JvmIndexReadTest, ShortIndexesAreFiledUnderTheirPlatform) {
  // The short form starts at the JDK name, so the OS and CPU levels of the content come from the
  // arguments. Its names carry no jdk@ in front, hence the empty prefix.
  auto index = JvmIndex::shortIndexFromBytes(bytes(R"({"temurin": {"17": "tgz+https://h/a.tgz"}})"), "darwin", "arm64");
  ASSERT_TRUE(index.isRight());
  EXPECT_EQ(index.right().jdkNamePrefix, "");
  EXPECT_EQ(index.right().content,
            (JvmIndex::Content{{"darwin", {{"arm64", {{"temurin", {{"17", "tgz+https://h/a.tgz"}}}}}}}}));
}

TEST(JvmIndexTest, ParseDescriptorSplitsAtTheFirstPlus) {
  // Only the first plus separates, because a URL may contain more: zip+a+b gives the type zip and
  // the URL a+b. An empty URL is accepted, but an empty type is reported as unrecognized.
  const std::pair<std::string, std::string> cases[] = {
      {"zip+a+b", "Zip a+b"},
      {"zip+", "Zip "},
      {"tgz+https://h/jdk.tar.gz", "Tgz https://h/jdk.tar.gz"},
      {"zip", "Malformed url descriptor 'zip'"},
      {"rar+x", "Unrecognized archive type 'rar'"},
      {"+x", "Unrecognized archive type ''"},
  };
  for (const auto& [descriptor, expected] : cases) {
    auto parsed = JvmIndex::parseDescriptor(descriptor);
    std::string shown =
        parsed.isLeft() ? parsed.left() : std::string(parsed.right().first.toString()) + " " + parsed.right().second;
    EXPECT_EQ(shown, expected) << descriptor;
  }
}

// Joins the versions found with spaces in the order the lookup returned them, so one string
// comparison checks both the selection and the order. A lookup error is returned as its own text.
std::string lookedUp(const JvmIndex& index, const std::string& name, const std::string& version,
                     const std::string& os = "linux", const std::string& cpu = "amd64") {
  auto answer = index.lookup(name, version, os, cpu);
  if (answer.isLeft()) return answer.left();
  std::string shown;
  for (const JvmIndexEntry& entry : answer.right()) shown += (shown.empty() ? "" : " ") + entry.version;
  return shown;
}

TEST(JvmIndexTest, LookupPicksMatchingVersionsInAscendingOrder) {
  // The temurin versions are listed out of order on purpose. Ascending order is numeric by
  // component, so 17.0.10 comes after 17.0.2, where a plain text sort would put it before.
  JvmIndex index = fullIndex(R"({"linux": {"amd64": {
      "jdk@temurin": {"17.0.2": "tgz+https://h/17.0.2.tgz", "17.0.10": "tgz+https://h/17.0.10.tgz",
                      "17.0.1": "tgz+https://h/17.0.1.tgz", "21.0.1": "zip+https://h/21.zip"},
      "jdk@old": {"1.8.0-292": "tgz+u1", "1.8.0-302": "tgz+u2"},
      "jdk@bad": {"1": "rar+x", "2": "tgz+y"},
      "jdk@none": {}}}, "darwin": {}})");
  // For old, whose versions start with 1., a constraint of 8 is matched as 1.8, and the not-found
  // message quotes the rewritten text, as 9 becomes 1.9. The empty none list is treated the same
  // way, while 1 still matches the 1.8 versions. In bad, one matching version with an unknown
  // archive type fails the whole lookup although the other is well formed. Names are given without
  // the prefix, so jdk@temurin is not found.
  const struct {
    std::string name, version, expected;
  } cases[] = {
      {"temurin", "17", "17.0.1 17.0.2 17.0.10"},
      {"temurin", "17.0.1", "17.0.1"},
      {"temurin", "[17.0.2,)", "17.0.2 17.0.10 21.0.1"},
      {"temurin", "17+", "17.0.1 17.0.2 17.0.10"},
      {"temurin", "latest.stable", "17.0.1 17.0.2 17.0.10 21.0.1"},
      {"temurin", "18", "No temurin version matching '18' found"},
      {"temurin", "[18", "Invalid version constraint '[18'"},
      {"old", "8", "1.8.0-292 1.8.0-302"},
      {"old", "9", "No old version matching '1.9' found"},
      {"old", "1", "1.8.0-292 1.8.0-302"},
      {"old", "latest.stable", "No old version matching '1.latest.stable' found"},
      {"none", "latest.release", "No none version matching '1.latest.release' found"},
      {"bad", "[1,)", "Unrecognized archive type 'rar'"},
      {"jdk@temurin", "17", "JVM jdk@temurin not found"},
      {"zulu", "17", "JVM zulu not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(lookedUp(index, c.name, c.version), c.expected) << c.name << " " << c.version;
  // The error names the first level that gave no answer. Windows is absent, so only the OS is
  // named; darwin is present but empty, so the CPU is named as well.
  EXPECT_EQ(lookedUp(index, "temurin", "17", "windows"), "No JVM found for OS windows");
  EXPECT_EQ(lookedUp(index, "temurin", "17", "darwin"), "No JVM found for OS darwin and CPU architecture amd64");
  EXPECT_EQ(lookedUp(index, "temurin", "17", "linux", "arm64"), "No JVM found for OS linux and CPU architecture arm64");
  EXPECT_EQ(lookedUp(fullIndex("null"), "temurin", "17"), "No JVM found for OS linux");
}

TEST(JvmIndexTest, EntriesCarryTheirPlatformTypeAndUrl) {
  JvmIndex index = fullIndex(R"({"linux": {"amd64": {"jdk@temurin": {"17.0.1": "tgz+https://h/a+b.tgz"}}}})");
  // The index holds only linux on amd64, so this shorter call finds an entry only when the tests
  // run on such a machine.
  auto answer = index.lookup("temurin", "17");  // this machine's platform
  ASSERT_TRUE(answer.isRight()) << answer.left();
  JvmIndexEntry expected{"linux", "amd64", "temurin", "17.0.1", cache::ArchiveType::Tgz, "https://h/a+b.tgz"};
  EXPECT_EQ(answer.right(), std::vector{expected});
  EXPECT_EQ(expected.toString(), "JvmIndexEntry(linux, amd64, temurin, 17.0.1, Tgz, https://h/a+b.tgz)");
  JvmIndexEntry other = expected;
  EXPECT_EQ(other.hashCode(), expected.hashCode());
  // Changing this one field must be enough to make two entries differ.
  other.archiveType = cache::ArchiveType::Tar;
  EXPECT_NE(other, expected);
}

// Builds jars on disk from entry names and texts, so the index loading opens actual zip files. The
// directory is a member, so the jars exist for as long as the test object does.
class IndexJarsTest : public ::testing::Test {
 protected:
  /// A jar holding the given entries.
  std::filesystem::path jar(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    // The entries are laid out in a directory of their own, next to the jar. Naming them relative
    // to it gives the archive exactly the entry paths that the loader looks up.
    std::filesystem::path content = dir_ / (name + ".content");
    for (const auto& [entry, text] : entries) dir_.write(name + ".content/" + entry, text);
    std::vector<std::string> command = {"zip", "-qr", (dir_ / name).string()};
    for (const auto& [entry, text] : entries) command.push_back(entry);
    testing_support::runTool(command, content);
    return dir_ / name;
  }

  TempDir dir_;
  // The path of the short entry contains the platform, so it answers only loads for linux on
  // amd64.
  const std::string shortEntry_ = "dirizada/jvm/indices/v1/linux-amd64.json";
  const std::string shortJson_ = R"({"temurin": {"17": "tgz+https://h/short.tgz"}})";
  const std::string fullJson_ = R"({"linux": {"amd64": {"jdk@temurin": {"17": "tgz+https://h/full.tgz"}}}})";
};

TEST_F(IndexJarsTest, TheFirstJarWithAnEntryWinsAndTheShortEntryFirst) {
  auto onlyFull = jar("full.jar", {{"index.json", fullJson_}});
  auto both = jar("both.jar", {{"index.json", fullJson_}, {shortEntry_, shortJson_}});
  auto neither = jar("other.jar", {{"README", "x"}});

  // The first jar has neither entry and is skipped. The second answers with its full index, even
  // though a later jar holds the short entry: file order counts before entry kind. Within one jar
  // the short entry is preferred, as the empty prefix in the next load shows.
  auto index = JvmIndex::fromFiles({neither, onlyFull, both}, "linux", "amd64");
  ASSERT_TRUE(index.isRight());
  EXPECT_EQ(index.right().jdkNamePrefix, "jdk@");
  index = JvmIndex::fromFiles({both, onlyFull}, "linux", "amd64");
  ASSERT_TRUE(index.isRight());
  EXPECT_EQ(index.right().jdkNamePrefix, "");
  // Files after the one that answered are never opened.
  EXPECT_TRUE(JvmIndex::fromFiles({onlyFull, dir_.write("not-a-jar", "text")}, "linux", "amd64").isRight());
}

TEST_F(IndexJarsTest, AShortEntryThatDoesNotParseFailsTheLoad) {
  // The jar also holds a valid full index, so the failure proves that a broken short entry does
  // not fall back to it.
  auto broken = jar("broken.jar", {{"index.json", fullJson_}, {shortEntry_, "{"}});
  std::string failure = testing_support::failureText([&] { JvmIndex::fromFiles({broken}, "linux", "amd64"); });
  // Searching backwards from position 0 can match only at the start, so this is a prefix check
  // that leaves the parser's own detail after it open.
  EXPECT_EQ(failure.rfind("java.lang.Exception: Error parsing " + broken.string() + "!" + shortEntry_, 0), 0u)
      << failure;
}

TEST_F(IndexJarsTest, NoEntryIsAnErrorValueAndNoZipAFailure) {
  auto neither = jar("other.jar", {{"README", "x"}});
  // The same jar is passed twice, and the message lists it twice: the searched files are reported
  // as given, without removing duplicates.
  auto index = JvmIndex::fromFiles({neither, neither}, "linux", "amd64");
  ASSERT_TRUE(index.isLeft());
  EXPECT_EQ(platform::describe(index.left()), "java.lang.Exception: " + shortEntry_ + " or index.json not found in " +
                                                  neither.string() + ", " + neither.string());
  EXPECT_THROW(JvmIndex::fromFiles({dir_.write("not-a-jar", "text")}, "linux", "amd64"), platform::Failure);
}

TEST_F(IndexJarsTest, LoadingFetchesTheIndexModuleAndReportsThePickedVersion) {
  auto full = jar("full.jar", {{"index.json", fullJson_}});
  auto neither = jar("other.jar", {{"README", "x"}});
  auto module = JvmChannel::centralModule("linux", "amd64");
  JvmChannel::FromModule channel = JvmChannel::module(module, "0.0.4+");
  std::vector<std::string> asked;
  auto fetching = [&](std::vector<std::filesystem::path> files, std::optional<std::string> picked) -> ModuleFetch {
    return [&asked, files, picked](const std::shared_ptr<const core::Module>& fetched,
                                   const version::VersionConstraint& constraint) {
      asked.push_back(fetched->repr() + " " + constraint.asString());
      return util::Task<FetchedModule>::point({files, picked});
    };
  };
  const platform::ExecutionContext& context = platform::ExecutionContext::global();

  auto logger = std::make_shared<RecordingLogger>();
  JvmIndex index = JvmIndex::load(fetching({full}, "0.0.4"), channel, logger, "linux", "amd64").unsafeRun(context);
  EXPECT_EQ(index.jdkNamePrefix, "jdk@");
  // Comparing the whole list also proves that one load asks for the module just once, with the
  // channel's constraint unchanged.
  EXPECT_EQ(asked, std::vector<std::string>{module->repr() + " 0.0.4+"});
  EXPECT_EQ(logger->events, (std::vector<std::string>{"init", "picked " + module->repr() + ":0.0.4", "stop"}));

  logger = std::make_shared<RecordingLogger>();
  std::string failure = testing_support::failureText(
      [&] { JvmIndex::load(fetching({neither}, std::nullopt), channel, logger, "linux", "amd64").unsafeRun(context); });
  EXPECT_EQ(failure, "java.lang.Exception: No index found in " + module->repr());
  // When the fetch reports no picked version, the logger still gets its event, with a placeholder
  // for the version.
  EXPECT_EQ(logger->events[1], "picked " + module->repr() + ":[unknown]");
  // The same missing index comes back here as an error value that names the searched files,
  // whereas load raises a failure that names only the module.
  auto value = JvmIndex::fromModule(fetching({neither}, std::nullopt), channel, logger).unsafeRun(context);
  ASSERT_TRUE(value.isLeft());
  EXPECT_THAT(platform::describe(value.left()), HasSubstr("or index.json not found in " + neither.string()));
}

}  // namespace
}  // namespace dirizada::jvm
