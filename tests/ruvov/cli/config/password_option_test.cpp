/*
 * Checks how a password reference is parsed, printed and resolved to a secret. Parsing turns a
 * prefixed text into a value, file, environment variable or command option, or gives an error text
 * on the left side. The later tests pass such options to get(), which reads the file, looks up the
 * variable or runs the command, and raises a platform::Failure when that does not work. The
 * fixture supplies a temporary directory for the files and scripts these tests need.
 */
#include "ruvov/cli/config/password_option.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "ruvov/cli/config/reader_reason.h"
#include "support/environment_variables.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

namespace ruvov::cli::config {
namespace {

using Option = PasswordOption;

// Unwraps a parse that should succeed. EXPECT_TRUE does not stop the test, so a failed parse is
// reported with its text and an Env option with no name stands in, which avoids reading the right
// side of a left result.
PasswordOption parsed(std::string_view text) {
  auto result = PasswordOption::parse(text);
  EXPECT_TRUE(result.isRight()) << text << ": " << (result.isLeft() ? result.left() : "");
  return result.isRight() ? result.right() : PasswordOption(Option::Env{});
}

TEST(PasswordOptionParse, ClassifiesEachReferenceForm) {
  // Only the first prefix is removed, so "value:value:x" holds "value:x", and spaces in a value
  // are kept. Command words split at runs of blanks: a leading blank yields an empty first word,
  // trailing blanks yield nothing. Blanks alone give no words, yet an empty command gives one
  // empty word. The array form needs "[" directly after "command:"; after a space the same text is
  // an ordinary word.
  struct Case {
    std::string text;
    Option::Kind expected;
  } cases[] = {
      {"value:", Option::Value{Secret("")}},
      {"value:value:x", Option::Value{Secret("value:x")}},
      {"value: s3cret ", Option::Value{Secret(" s3cret ")}},
      {"file:rel/pw", Option::File{platform::FsPath::parse("rel/pw")}},
      // On Windows a leading "//" names a network share.
      {"file://tmp//a/",
       Option::File{platform::FsPath::parse(testing_support::kWindowsPaths ? "\\\\tmp\\a\\" : "/tmp/a")}},
      {"env:TOKEN", Option::Env{"TOKEN"}},
      {"env:", Option::Env{""}},
      {"command:a  b\tc", Option::Command{{"a", "b", "c"}}},
      {"command:a b  ", Option::Command{{"a", "b"}}},
      {"command: a", Option::Command{{"", "a"}}},
      {"command:", Option::Command{{""}}},
      {"command: \t", Option::Command{{}}},
      {"command:[]", Option::Command{{}}},
      {"command:[\"pass\", \"show x\"] ", Option::Command{{"pass", "show x"}}},
      {"command: [\"a\"]", Option::Command{{"", "[\"a\"]"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.text), PasswordOption(c.expected)) << c.text;
}

TEST(PasswordOptionParse, RejectsTextsWithoutAPrefix) {
  // Prefixes are matched with their case and at the very start, so "Value:x" and " value:x" are
  // refused as well as unknown prefixes.
  for (std::string_view text : {"secret", "Value:x", " value:x", "", "FILE:/x", "cmd:x"}) {
    auto result = PasswordOption::parse(text);
    ASSERT_TRUE(result.isLeft()) << text;
    EXPECT_EQ(result.left(), "Malformed password value (expected \"value:password\")");
  }
}

TEST(PasswordOptionParse, ReportsMalformedCommandArrays) {
  struct Case {
    std::string text;
    std::string reason;
  } cases[] = {
      {"command:[\"a\",]", "expected '\"'"},
      {"command:[null]", "expected '\"'"},
      {"command:[\"a\" \"b\"]", "expected ']' or ','"},
      {"command:[\"a\"", "unexpected end of input"},
      {"command:[\"a\"] x", "expected end of input"},
  };
  for (const Case& c : cases) {
    auto result = PasswordOption::parse(c.text);
    ASSERT_TRUE(result.isLeft()) << c.text;
    const std::string prefix = "Error decoding password command: ";
    // This must be an ASSERT: substr below throws when the message is shorter than the prefix.
    ASSERT_TRUE(result.left().starts_with(prefix)) << result.left();
    // The offset and dump that follow the reason are cut off, so the table depends on the wording
    // of the reason alone.
    EXPECT_EQ(testing_support::readerReason(result.left().substr(prefix.size())), c.reason) << c.text;
  }
}

TEST(PasswordOptionParse, FilePathWithNulIsAnInvalidPath) {
  try {
    // The length 9 is given because the conversion from a plain literal would stop at the NUL and
    // leave "file:/a", a valid path. The bad path raises a failure instead of giving a left
    // result.
    PasswordOption::parse(std::string("file:/a\0b", 9));
    FAIL() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.typeName(), platform::kInvalidPathException);
  }
}

TEST(PasswordOptionText, NeverShowsTheSecret) {
  EXPECT_EQ(parsed("value:hunter2").toString(), "Value(****)");
  EXPECT_EQ(Secret("hunter2").toString(), "****");
  EXPECT_EQ(parsed("env:TOKEN").toString(), "Env(TOKEN)");
  EXPECT_EQ(parsed("file:/a//b").toString(), "File(" + testing_support::nativeSeparators("/a/b") + ")");
  EXPECT_EQ(parsed("command:a b").toString(), "Command(List(a, b))");
  // Different secrets share one hash, so a printed or logged hash tells nothing about the content.
  // Equality still compares the content, as the next line shows.
  EXPECT_EQ(Secret("a").hashCode(), Secret("b").hashCode());
  EXPECT_NE(Secret("a"), Secret("b"));
  EXPECT_EQ(parsed("value:a").hashCode(), parsed("value:b").hashCode());
  EXPECT_NE(parsed("env:A"), parsed("value:A"));
}

class PasswordOptionGet : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& content) { return dir_.write(name, content).string(); }

  // Returns the message for comparison, or an empty text when the failure has none. ADD_FAILURE is
  // used because FAIL returns without a value and cannot be used in a function that returns a
  // string.
  std::string failureOf(const PasswordOption& option) {
    try {
      option.get();
    } catch (const platform::Failure& failure) {
      return failure.message().value_or("");
    }
    ADD_FAILURE() << "no failure for " << option.toString();
    return {};
  }

  testing_support::TempDir dir_;
};

TEST_F(PasswordOptionGet, ValueGivesItsSecret) { EXPECT_EQ(parsed("value:pw").get().value(), "pw"); }

TEST_F(PasswordOptionGet, FileIsReadWholeWithMalformedBytesReplaced) {
  std::string path = write("pw",
                           "top\xff"
                           "secret\n");
  // The single byte FF is not valid UTF-8 and becomes the three bytes EF BF BD, the replacement
  // character. The final newline stays, so file contents are not trimmed.
  EXPECT_EQ(parsed("file:" + path).get().value(), "top\xEF\xBF\xBDsecret\n");
}

TEST_F(PasswordOptionGet, MissingFileIsAnInputOutputFailure) {
  EXPECT_THROW(parsed("file:" + (dir_ / "absent").string()).get(), platform::IoFailure);
}

TEST_F(PasswordOptionGet, EnvReadsTheVariableOrFails) {
  testing_support::setVariable("RUVOV_TEST_SECRET", " tok ");
  // A variable set to the empty text must give an empty secret, while an unset one is a failure.
  // Both states are set up here so that the outcome does not depend on the environment the tests
  // started in.
  testing_support::setVariable("RUVOV_TEST_EMPTY", "");
  testing_support::unsetVariable("RUVOV_TEST_UNSET");
  EXPECT_EQ(parsed("env:RUVOV_TEST_SECRET").get().value(), " tok ");
  EXPECT_EQ(parsed("env:RUVOV_TEST_EMPTY").get().value(), "");
  EXPECT_EQ(failureOf(parsed("env:RUVOV_TEST_UNSET")), "Error: environment variable RUVOV_TEST_UNSET not set");
  // The variable name is empty, which leaves two spaces in the message.
  EXPECT_EQ(failureOf(parsed("env:")), "Error: environment variable  not set");
}

// A program that prints each argument on a line, and one that ends with a
// status: the system's printf and sh on POSIX systems, the test child
// program on Windows.
#ifdef BROD_TEST_CHILD
const std::vector<std::string> kPrintLines{testing_support::nativePath(BROD_TEST_CHILD), "args"};
std::string exitingWith3(const std::string&) { return testing_support::nativePath(BROD_TEST_CHILD) + " exit 3"; }
#else
// The program receives a backslash and an "n", which printf itself turns into a newline. It
// repeats the format for each further argument, hence one line per argument.
const std::vector<std::string> kPrintLines{"printf", "%s\\n"};
std::string exitingWith3(const std::string& script) { return "sh " + script; }
#endif

// The word as a JSON string.
std::string quoted(const std::string& word) {
  std::string text = "\"";
  for (const char c : word) {
    // Backslash and quote are the two printable characters JSON requires to be escaped: the format
    // word %s\n is written as "%s\\n" and decodes to the same word. Control characters are not
    // handled, so words must not contain them.
    if (c == '\\' || c == '"') text += '\\';
    text += c;
  }
  return text + "\"";
}

TEST_F(PasswordOptionGet, CommandOutputIsTheSecretAndArgumentsReachNoShell) {
  std::string words = "command:";
  for (const auto& word : kPrintLines) words += word + " ";
  // The newline printed by the command remains part of the secret.
  EXPECT_EQ(parsed(words + "secret").get().value(), "secret\n");
  // A word with shell syntax, quotes or a variable is one literal argument.
  std::string array = "command:[";
  for (const auto& word : kPrintLines) array += quoted(word) + ", ";
  array += quoted("$(echo x); y") + ", " + quoted("a \"b\" %PATH%") + "]";
  // Had a shell run the command, $(echo x) would have become x and the semicolon would have ended
  // the command. Unchanged output shows that each array element arrived as one argument.
  EXPECT_EQ(parsed(array).get().value(), "$(echo x); y\na \"b\" %PATH%\n");
}

TEST_F(PasswordOptionGet, CommandFailures) {
  // The script prints before it exits with 3, so the failure must come from the status even though
  // there is output.
  const std::string command = exitingWith3(write("fail.sh", "printf out; exit 3\n"));
  EXPECT_EQ(failureOf(parsed("command:" + command)), "Error running command " + command + " (exit code: 3)");
  // The leading space makes the program name empty and "sh" its argument, so nothing can be
  // started. The empty array below has no program name at all.
  EXPECT_THROW(parsed("command: sh").get(), platform::IoFailure);
  EXPECT_THROW(parsed("command:[]").get(), platform::IoFailure);
  EXPECT_THROW(parsed("command:/nonexistent/program").get(), platform::IoFailure);
}

}  // namespace
}  // namespace ruvov::cli::config
