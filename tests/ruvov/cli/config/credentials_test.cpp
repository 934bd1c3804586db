/*
 * Checks how credential records travel from JSON text to usable values in two steps. The list
 * codecs first produce plain records with strings and optional flags, raising a reader error on
 * malformed JSON or a missing or repeated host. Converting a record then parses its user and
 * password as password references and returns either the value or a list of messages. The second
 * step can thus fail on text that the first one accepted.
 */
#include "ruvov/cli/config/credentials.h"

#include <gtest/gtest.h>

#include "quenwick/jsonreader/json_reader_exception.h"
#include "quenwick/jsonreader/read_from.h"
#include "ruvov/cli/config/reader_reason.h"

namespace ruvov::cli::config {
namespace {

using quenwick::jsonreader::JsonReaderException;
using quenwick::jsonreader::readFromString;

std::vector<RepositoryCredentialsAsJson> repositories(std::string_view json) {
  return readFromString(json, RepositoryCredentialsAsJson::listJsonCodec());
}

// Reduces a reader error to its reason, so the tables need no offsets. Exceptions of other types
// pass through and fail the test.
std::string repositoryFailure(std::string_view json) {
  try {
    repositories(json);
  } catch (const JsonReaderException& error) {
    return testing_support::readerReason(error.message().value_or(""));
  }
  return "no failure";
}

TEST(CredentialsListCodec, ReadsRecordsInOrder) {
  // Member names are case-sensitive: "Host" is unknown and is skipped, as is "x" with its nested
  // value. A null in an optional member counts as absent. The second record shows that host must
  // be present but may be empty.
  auto records = repositories(R"([{"host":"a.com","user":"value:u","password":null,"realm":"R","optional":true,
      "matchHost":false,"httpsOnly":null,"passOnRedirect":true,"Host":"skipped","x":{"y":[1,2]}},{"host":""}])");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0],
            (RepositoryCredentialsAsJson{"a.com", "value:u", std::nullopt, "R", true, false, std::nullopt, true}));
  EXPECT_EQ(records[1], RepositoryCredentialsAsJson{""});
  EXPECT_TRUE(repositories("null").empty());
  EXPECT_TRUE(repositories(" [ ] ").empty());
}

TEST(CredentialsListCodec, PublishObjectsSkipRepositoryOnlyMembers) {
  // The values of "optional" and "matchHost" have the wrong type for a flag, so the read succeeds
  // only if these members are skipped undecoded. "httpsOnly" is still read.
  auto records = readFromString(R"([{"host":"h","optional":"x","matchHost":1,"passOnRedirect":true,"httpsOnly":true}])",
                                PublishCredentialsAsJson::listJsonCodec());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (PublishCredentialsAsJson{"h", std::nullopt, std::nullopt, std::nullopt, true}));
}

TEST(CredentialsListCodec, ReportsMalformedInput) {
  // Null may replace the whole list, but not an element or the host. The two numeric flags differ
  // by the input left: from the 1 only three bytes remain, fewer than a boolean literal needs, so
  // the input ends first, while 1234 offers four and is called an illegal boolean.
  struct Case {
    std::string json;
    std::string reason;
  } cases[] = {
      {"[{}]", "missing required field \"host\""},
      {R"([{"user":"value:u"}])", "missing required field \"host\""},
      {R"([{"host":null}])", "expected '\"'"},
      {R"([{"host":"a","host":"a"}])", "duplicated field \"host\""},
      {R"([{"host":"a","optional":"true"}])", "illegal boolean"},
      {R"([{"host":"a","optional":1234}])", "illegal boolean"},
      {R"([{"host":"a","optional":1}])", "unexpected end of input"},
      {R"([{"host":"a","user":3}])", "expected '\"'"},
      {R"([{"host":"a","realm":nul}])", "expected value or null"},
      {R"([null])", "expected '{'"},
      {R"([{"host":"a"},])", "expected '{'"},
      {R"([{"host":"a"} {"host":"b"}])", "expected ']' or ','"},
      {R"([{"host":"a" "user":"value:u"}])", "expected '}' or ','"},
      {R"([{"host":"a",}])", "expected '\"'"},
      {R"({"host":"a"})", "expected '[' or null"},
      {R"("x")", "expected '[' or null"},
      {R"([{"host":"a")", "unexpected end of input"},
  };
  for (const Case& c : cases) EXPECT_EQ(repositoryFailure(c.json), c.reason) << c.json;
}

TEST(CredentialsConversion, BuildsValuesWithPasswordOptions) {
  RepositoryCredentialsAsJson record{"h", "env:USER", "value:pw", "realm", true, std::nullopt, false, std::nullopt};
  auto value = record.credentials();
  ASSERT_TRUE(value.isRight());
  EXPECT_EQ(value.right(), (RepositoryCredentials{"h", PasswordOption(PasswordOption::Env{"USER"}),
                                                  PasswordOption(PasswordOption::Value{Secret("pw")}), "realm", true,
                                                  std::nullopt, false, std::nullopt}));
  // The text form masks a literal value as ****, while an environment reference prints its
  // variable name. Absent members appear as None.
  EXPECT_EQ(value.right().toString(),
            "RepositoryCredentials(h, Some(Env(USER)), Some(****), Some(realm), Some(true), "
            "None, Some(false), None)");

  auto bare = RepositoryCredentialsAsJson{"h"}.credentials();
  ASSERT_TRUE(bare.isRight());
  EXPECT_EQ(bare.right(), RepositoryCredentials{"h"});
}

TEST(CredentialsConversion, GathersMessagesUserFirst) {
  const std::string parserMessage = "Malformed password value (expected \"value:password\")";
  // Each full message is a label, this hint and the parser's own message, joined in that order.
  const std::string hint = " value (expected 'value:\u2026', or 'file:/path', or 'env:ENV_VAR_NAME'): ";
  // Both fields are tried even if the first fails, so two bad values give two messages, user
  // first. An empty user is malformed, but an empty password counts as absent and converts to
  // nullopt.
  struct Case {
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::vector<std::string> messages;
  } cases[] = {
      {"bad",
       "bad",
       {"Malformed repository credentials user" + hint + parserMessage,
        "Malformed repository credentials password" + hint + parserMessage}},
      {"value:u", "bad", {"Malformed repository credentials password" + hint + parserMessage}},
      {"", std::nullopt, {"Malformed repository credentials user" + hint + parserMessage}},
      {std::nullopt, "", {}},
  };
  for (const Case& c : cases) {
    RepositoryCredentialsAsJson record{"h", c.user, c.password};
    auto result = record.credentials();
    if (c.messages.empty()) {
      ASSERT_TRUE(result.isRight());
      EXPECT_EQ(result.right().password, std::nullopt);
    } else {
      ASSERT_TRUE(result.isLeft());
      EXPECT_EQ(result.left(), c.messages);
    }
  }
  // The same fault in a publish record differs only in its label.
  auto publish = PublishCredentialsAsJson{"h", "bad"}.credentials();
  ASSERT_TRUE(publish.isLeft());
  EXPECT_EQ(publish.left().front(), "Malformed publish credentials user" + hint + parserMessage);
}

}  // namespace
}  // namespace ruvov::cli::config
