/*
 * Feeds JSON text to the configuration store and checks two separate stages. Applying the text
 * flattens nested objects into dotted names and keeps each leaf as raw bytes; getting a key
 * decodes just that leaf. Faults in the outer object or oversized names therefore refuse the whole
 * store, whereas a bad nested value surfaces only when its key is read. Failures come back as the
 * left side of a result, with the underlying error as cause, and their reports must not leak the
 * surrounding bytes. The file tests add the outcomes for missing, empty and unreadable paths.
 */
#include "ruvov/cli/config/config_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quenwick/jsonreader/json_reader_exception.h"
#include "ruvov/cli/config/keys.h"
#include "ruvov/cli/config/reader_reason.h"
#include "support/temp_dir.h"

namespace ruvov::cli::config {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The span borrows the text and copies nothing. A temporary string passed here lives only until
// the end of the full expression, so the view must not be kept beyond it.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Copies the raw leaves into strings, with whitespace and quotes unchanged. A refused store is
// recorded as a test failure, so the empty map returned then cannot pass for a store without
// entries.
std::map<std::string, std::string> entriesOf(std::string_view json) {
  auto db = ConfigDb::apply(bytes(json));
  EXPECT_TRUE(db.isRight()) << json << ": " << (db.isLeft() ? db.left().fullReport() : "");
  std::map<std::string, std::string> entries;
  if (db.isRight()) {
    for (const auto& [name, raw] : db.right().rawEntries()) entries[name] = std::string(raw.begin(), raw.end());
  }
  return entries;
}

// Gives a fixed text for a successful result, so left() is not called on a right value and the
// caller's search for an error text fails visibly.
template <class Value>
std::string failureReport(const dirizada::util::Either<ConfigDbFormatError, Value>& entry) {
  return entry.isLeft() ? entry.left().fullReport() : "no failure";
}

// Builds an object with count distinct keys; members(2) gives {"k0":1,"k1":1}. The comma goes
// before each member except the first.
std::string members(int count) {
  std::string json = "{";
  for (int i = 0; i < count; ++i) json += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  return json + "}";
}

TEST(ConfigDbApply, FlattensNestedObjectsIntoDottedNames) {
  using Entries = std::map<std::string, std::string>;
  // Empty objects and nulls leave no entry, at any level shown. A leaf keeps the whitespace after
  // its colon, the last duplicate wins, and a nested object that cannot be parsed stays whole as
  // one raw leaf without harming its siblings. Two empty names joined by the dot give ".".
  struct Case {
    std::string json;
    Entries entries;
  } cases[] = {
      {"null", {}},
      {" {} ", {}},
      {R"({"repositories": {"default":  [ "central" ]}})", {{"repositories.default", "  [ \"central\" ]"}}},
      {R"({"repositories.default":["central"]})", {{"repositories.default", "[\"central\"]"}}},
      {R"({"a":{},"b":null,"c":{"d":{}}})", {}},
      {R"({"a":1,"a":2,"n":{"x":"1","x":"2"}})", {{"a", "2"}, {"n.x", "\"2\""}}},
      {R"({"n":{"broken" "v"},"ok":true})", {{"n", "{\"broken\" \"v\"}"}, {"ok", "true"}}},
      {R"({"":{"":1}})", {{".", "1"}}},
      {R"({"a":{"b":{"c":"deep"}},"s":"x"})", {{"a.b.c", "\"deep\""}, {"s", "\"x\""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(entriesOf(c.json), c.entries) << c.json;
}

TEST(ConfigDbApply, MemberLimit) {
  EXPECT_EQ(entriesOf(members(1024)).size(), 1024u);
  auto tooMany = ConfigDb::apply(bytes(members(1025)));
  ASSERT_TRUE(tooMany.isLeft());
  EXPECT_EQ(testing_support::readerReason(tooMany.left().cause()), "too many map inserts");
  // The same excess inside a nested object does not refuse the store: the object is kept
  // unflattened as the single leaf "n".
  auto nested = entriesOf("{\"n\":" + members(1025) + "}");
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested.begin()->first, "n");
}

TEST(ConfigDbApply, DeepNestingStaysALeafBeyondTheBound) {
  std::string json = "1";
  // Wraps the previous text each time, so the 1 ends up under 200 objects. Flattening stops before
  // reaching it, and the remaining value is still an object.
  for (int i = 0; i < 200; ++i) json = "{\"a\":" + json + "}";
  auto entries = entriesOf(json);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries.begin()->second.starts_with("{\"a\":")) << entries.begin()->first;
}

// One long name over many nested leaves would be copied into every leaf's
// dotted name: 100 kB of name over 1024 leaves makes 100 MB of names.
TEST(ConfigDbApply, BoundsTheFlattenedNames) {
  // A single name of exactly 1048576 bytes is accepted, and one byte more is refused.
  constexpr std::size_t kBound = 1 << 20;
  EXPECT_EQ(entriesOf("{\"" + std::string(kBound, 'n') + "\":1}").size(), 1u);
  // The second input is far smaller than the bound itself, but its long prefix counts again for
  // each leaf: ten copies make 1,000,000 bytes and eleven already pass the limit. Unlike too many
  // nested members, this refuses the whole store instead of leaving a raw leaf.
  const std::string refused[] = {
      "{\"" + std::string(kBound + 1, 'n') + "\":1}",
      "{\"" + std::string(100000, 'n') + "\":" + members(1024) + "}",
  };
  for (const std::string& json : refused) {
    auto db = ConfigDb::apply(bytes(json), "/home/u/config.json");
    // Prints the size rather than the text, which can be over a megabyte long.
    ASSERT_TRUE(db.isLeft()) << json.size();
    EXPECT_EQ(db.left().message(), "Error parsing config DB /home/u/config.json");
    EXPECT_EQ(testing_support::readerReason(db.left().cause()), "the flattened entry names exceed 1048576 bytes");
  }
}

TEST(ConfigDbApply, ReportsTopLevelFaults) {
  // The top level must be an object or null. A byte order mark is not skipped as whitespace, so it
  // is refused like any other wrong first byte.
  struct Case {
    std::string json;
    std::string reason;
  } cases[] = {
      {"", "unexpected end of input"},
      {"  \n", "unexpected end of input"},
      {"\"x\"", "expected '{' or null"},
      {"[1]", "expected '{' or null"},
      {"\xEF\xBB\xBF{}", "expected '{' or null"},
      {R"({"a" 1})", "expected ':'"},
      {R"({"a":1 "b":2})", "expected '}' or ','"},
      {R"({"a":1} x)", "expected end of input"},
  };
  for (const Case& c : cases) {
    auto db = ConfigDb::apply(bytes(c.json), "/home/u/config.json");
    ASSERT_TRUE(db.isLeft()) << c.json;
    EXPECT_EQ(db.left().message(), "Error parsing config DB /home/u/config.json");
    EXPECT_EQ(testing_support::readerReason(db.left().cause()), c.reason) << c.json;
  }
  // Without a path, the message ends after the general text and names no file.
  auto unnamed = ConfigDb::apply(bytes(""));
  ASSERT_TRUE(unnamed.isLeft());
  EXPECT_EQ(unnamed.left().message(), "Error parsing config DB");
}

// The file may hold inline secrets: no failure text, causes included, may
// show the bytes around a syntax error, neither the store's nor an entry's
// nor one inside a password reference.
TEST(ConfigDbApply, ErrorsNeverShowTheBytesAroundTheFault) {
  // The comma is missing right after the password, which puts the secret next to the fault, where
  // a dump of the reader's buffer would show it.
  auto broken = ConfigDb::apply(bytes(R"({"httpProxy.password":"value:hunter2" "httpProxy.user":1})"));
  ASSERT_TRUE(broken.isLeft());
  EXPECT_THAT(broken.left().fullReport(), Not(HasSubstr("hunter")));

  const Keys& keys = Keys::get();
  // In each case the outer JSON is sound, so the store is accepted and the fault appears only on
  // get: an array in place of a string, then a malformed command list inside a password, alone and
  // within a credentials record. Inside the lambdas, failureReport means the free function, not
  // this member.
  struct Case {
    std::string json;
    std::function<std::string(const ConfigDb&)> failureReport;
  } cases[] = {
      {R"({"httpProxy":{"password":["value:hunter2"]}})",
       [&](const ConfigDb& db) { return failureReport(db.get(keys.proxyPassword)); }},
      {R"({"httpProxy":{"password":"command:[\"pass\" \"hunter2\"]"}})",
       [&](const ConfigDb& db) { return failureReport(db.get(keys.proxyPassword)); }},
      {R"({"repositories":{"credentials":[{"host":"h","password":"command:[\"pass\",hunter2]"}]}})",
       [&](const ConfigDb& db) { return failureReport(db.get(keys.repositoryCredentials)); }},
  };
  for (const Case& c : cases) {
    auto db = ConfigDb::apply(bytes(c.json));
    ASSERT_TRUE(db.isRight()) << c.json;
    std::string report = c.failureReport(db.right());
    // Shows that the get really failed; otherwise the check for the absent secret would pass on
    // the "no failure" text.
    EXPECT_THAT(report, HasSubstr("Error parsing")) << c.json;
    EXPECT_THAT(report, Not(HasSubstr("hunter"))) << report;
  }
}

TEST(ConfigDbGet, DecodesOnlyTheAskedKey) {
  const Keys& keys = Keys::get();
  // The address is a number where a string is expected. It must not disturb the other keys,
  // because each is decoded on its own.
  auto db = ConfigDb::apply(bytes(R"({"httpProxy":{"address":8080,"user":"value:u"},
      "repositories":{"mirrors":["maven:*=https://m.example"]}})"));
  ASSERT_TRUE(db.isRight());

  auto user = db.right().get(keys.proxyUser);
  ASSERT_TRUE(user.isRight());
  EXPECT_EQ(user.right(), PasswordOption(PasswordOption::Value{Secret("u")}));
  // A key that is absent is a success holding nullopt, not a failure.
  EXPECT_EQ(db.right().get(keys.proxyPassword).right(), std::nullopt);
  // The two key objects must read the same list, though the JSON holds it once. The next check
  // pins the contents, so two absent values could not pass.
  EXPECT_EQ(db.right().get(keys.repositoriesMirrors).right(), db.right().get(keys.repositoryMirrors).right());
  EXPECT_EQ(db.right().get(keys.repositoryMirrors).right(),
            std::optional(std::vector<std::string>{"maven:*=https://m.example"}));

  auto address = db.right().get(keys.proxyAddress);
  ASSERT_TRUE(address.isLeft());
  EXPECT_EQ(address.left().message(), "Error parsing httpProxy.address value");
  EXPECT_EQ(platform::messageOf(address.left().cause()), "Error parsing config JSON");
  // The error is layered: the outer one names the key, its cause is an EntryError, and that one's
  // cause is the reader's error. Rethrowing recovers the typed middle layer; another type would
  // escape and fail the test.
  try {
    std::rethrow_exception(address.left().cause());
  } catch (const EntryError& error) {
    EXPECT_EQ(testing_support::readerReason(error.cause()), "expected '\"'");
  }
}

TEST(ConfigDbGet, MalformedNestedObjectFailsOnlyWhenRead) {
  StringEntry key({}, "n", commands::SpecificationLevel::MUST, "");
  // The nested object lacks a colon, so it is stored whole under "n", where the string key finds
  // it and fails to decode it.
  auto db = ConfigDb::apply(bytes(R"({"n":{"a" "b"}})"));
  ASSERT_TRUE(db.isRight());
  EXPECT_TRUE(db.right().get(key).isLeft());
}

// GoogleTest builds a new fixture for each test, so each one works with its own TempDir object.
class ConfigDbOpen : public ::testing::Test {
 protected:
  testing_support::TempDir dir_;
};

TEST_F(ConfigDbOpen, MissingFileIsAnEmptyStore) {
  auto db = ConfigDb::open(dir_ / "absent.json");
  ASSERT_TRUE(db.isRight());
  EXPECT_TRUE(db.right().rawEntries().empty());
  EXPECT_EQ(db.right().get(Keys::get().power).right(), std::nullopt);
}

TEST_F(ConfigDbOpen, ReadsTheFileAndNamesItInErrors) {
  std::filesystem::path good = dir_.write("config.json", R"({"power": true})");
  EXPECT_EQ(ConfigDb::open(good).right().get(Keys::get().power).right(), std::optional(true));

  // A file that exists but has no content is a parse error, unlike a missing file, which gives an
  // empty store.
  std::filesystem::path empty = dir_.write("empty.json", "");
  auto failed = ConfigDb::open(empty);
  ASSERT_TRUE(failed.isLeft());
  EXPECT_EQ(failed.left().message(), "Error parsing config DB " + empty.string());
}

// The path exists but is a directory. Failing to read raises a platform failure, while malformed
// content is returned as a left value.
TEST_F(ConfigDbOpen, UnreadablePathRaises) { EXPECT_THROW(ConfigDb::open(dir_.path()), platform::Failure); }

TEST(RawJson, EqualityHashAndText) {
  // The byte 0xff is not valid UTF-8. Equality and hash are checked on separately built values
  // that contain it, while the text form replaces it with U+FFFD, encoded as EF BF BD.
  RawJson a({'"', 'x', 0xff, '"'});
  RawJson b({'"', 'x', 0xff, '"'});
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hashCode(), b.hashCode());
  EXPECT_NE(a, RawJson({'1'}));
  EXPECT_EQ(a.toString(), "\"x\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace ruvov::cli::config
