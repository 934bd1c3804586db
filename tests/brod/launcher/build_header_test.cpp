/*
 * Checks three steps of handling a build file's header: collecting the leading comment lines that
 * hold YAML, formatting an error that quotes a source line, and replacing references to variables.
 * Header extraction and interpolation run from parameter tables in which a null expectation
 * switches the test body to its error path. The header tests write real files into a temporary
 * directory because readBuildHeader takes a path, while the other two functions work on plain
 * texts.
 */
#include "brod/launcher/build_header.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace brod::launcher {
namespace {

using testing_support::TempDir;

// An empty header text is a success and means that the file has none; only a null pointer asks for
// an error.
struct HeaderCase {
  const char* name;
  const char* content;
  const char* header;  // null when the header is an error
  const char* error;   // the whole error message
};

class BuildHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(BuildHeaderTest, ExtractsTheHeaderOrReportsTheLine) {
  const HeaderCase& c = GetParam();
  TempDir dir;
  auto file = dir.write("build.brod", c.content);
  if (c.header != nullptr) {
    EXPECT_EQ(BuildHeader::readBuildHeader(file, "build.brod"), c.header);
    return;
  }
  try {
    BuildHeader::readBuildHeader(file, "build.brod");
    FAIL() << "no error for " << c.name;
  } catch (const platform::Failure& failure) {
    // The message is optional, so a failure without one is compared as an empty text and reported
    // as a mismatch.
    EXPECT_EQ(failure.message().value_or(""), c.error);
  }
}

constexpr const char* kMustStart =
    "YAML header comments must start with `//| ` with a newline separating the `|` and the data "
    "on the right";

// Markers are stripped and the rest is joined by single line feeds with none at the end, so two
// empty marker lines before c: 2 give two line feeds and then the text. Carriage returns are
// dropped. A marker needs a blank after it unless it stands alone on its line. The first line
// without a marker ends the header, even a blank one, and a later marker is reported at its own
// line, such as 3:1.
INSTANTIATE_TEST_SUITE_P(
    Headers, BuildHeaderTest,
    ::testing::Values(HeaderCase{"no header", "package build\nobject x\n", "", nullptr},
                      HeaderCase{"two lines", "//| a: 1\n//| b: [x]\ncode\n", "a: 1\nb: [x]", nullptr},
                      HeaderCase{"bare and blank markers", "//|\n//| \n//| c: 2", "\n\nc: 2", nullptr},
                      HeaderCase{"crlf lines", "//| a: 1\r\n//| b: 2\r\n", "a: 1\nb: 2", nullptr},
                      HeaderCase{"no blank after marker", "//| a: 1\n//|b: 2\n", nullptr,
                                 "[error] build.brod:2:1\n//|b: 2\n^\n"
                                 "YAML header comments must start with `//| ` with a newline separating the "
                                 "`|` and the data on the right"},
                      HeaderCase{"marker after code", "//| a: 1\ncode\n//| b: 2\n", nullptr,
                                 "[error] build.brod:3:1\n//| b: 2\n^\n"
                                 "YAML header comments can only occur at the start of the file"},
                      HeaderCase{"leading blank line", "\n//| a: 1\n", nullptr,
                                 "[error] build.brod:2:1\n//| a: 1\n^\n"
                                 "YAML header comments can only occur at the start of the file"}),
    testing_support::CaseName());

TEST(BuildHeader, YamlFileIsTakenWhole) {
  TempDir dir;
  // The first line would be an error in build.brod. Under the YAML name nothing is interpreted,
  // and even the final line feed is kept.
  auto file = dir.write("build.brod.yaml", "//|b\na: 1\n");
  EXPECT_EQ(BuildHeader::readBuildHeader(file, "build.brod.yaml"), "//|b\na: 1\n");
}

TEST(BuildHeader, UnreadableFileWrapsTheReadFailure) {
  TempDir dir;
  try {
    // The file was never written, so the read itself fails.
    BuildHeader::readBuildHeader(dir / "build.brod", "build.brod");
    FAIL();
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.typeName(), platform::kUncheckedIOException);
    EXPECT_NE(failure.cause(), nullptr);
  }
}

// Columns count from 1, so column 3 puts two blanks before the caret. In the second case the
// escape character before it is printed as six characters, which widens the indent from 2 to 1 + 6
// = 7. That literal is split in two because the b would otherwise be read as part of the hex
// escape.
TEST(FormatError, PutsTheCaretUnderTheColumn) {
  EXPECT_EQ(BuildHeader::formatError("f.brod", 7, 3, "abcdef", "bad"), "[error] f.brod:7:3\nabcdef\n  ^\nbad");
  // A line from the file is quoted escaped, the caret still under its column.
  EXPECT_EQ(BuildHeader::formatError("f.brod", 1, 3,
                                     "a\x1b"
                                     "b",
                                     "bad"),
            "[error] f.brod:1:3\na\\u001Bb\n       ^\nbad");
}

struct InterpolationCase {
  const char* text;
  const char* expected;  // null: fails for a missing variable
  const char* missing;
};

class InterpolationTest : public ::testing::TestWithParam<InterpolationCase> {};

TEST_P(InterpolationTest, ReplacesReferencesInOnePass) {
  // The value of A_1 itself contains a reference and a backslash, and must come out unchanged to
  // prove that inserted text is not scanned again. EMPTY shows that a variable set to nothing is
  // not a missing one.
  const std::map<std::string, std::string> variables = {
      {"HOME", "/home/u"}, {"WORKSPACE", "/w"}, {"A_1", "x$HOME\\"}, {"EMPTY", ""}};
  const InterpolationCase& c = GetParam();
  if (c.expected != nullptr) {
    EXPECT_EQ(BuildHeader::interpolateEnvVars(c.text, variables), c.expected) << c.text;
    return;
  }
  try {
    BuildHeader::interpolateEnvVars(c.text, variables);
    FAIL() << c.text;
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.message().value_or(""), std::string("Cannot interpolate missing env var '") + c.missing + "'");
  }
}

// A name is the longest run of capitals, digits and underscores and cannot start with a digit. So
// $HOMEdir stops before the d and yields /home/udir, while $HOME_DIR asks for a variable that is
// missing. Text that does not form a reference, such as $home, $1 or an unclosed brace, is kept as
// it stands. Both $$ and ${$} produce one dollar sign.
INSTANTIATE_TEST_SUITE_P(
    References, InterpolationTest,
    ::testing::Values(
        InterpolationCase{"plain text", "plain text", nullptr}, InterpolationCase{"$HOME/x", "/home/u/x", nullptr},
        InterpolationCase{"${HOME}x", "/home/ux", nullptr}, InterpolationCase{"$$HOME", "$HOME", nullptr},
        InterpolationCase{"${$}HOME", "$HOME", nullptr}, InterpolationCase{"$WORKSPACE/tools", "/w/tools", nullptr},
        InterpolationCase{"$home and $1 and $ and ${", "$home and $1 and $ and ${", nullptr},
        InterpolationCase{"$HOMEdir", "/home/udir", nullptr}, InterpolationCase{"$A_1", "x$HOME\\", nullptr},
        InterpolationCase{"[$EMPTY]", "[]", nullptr}, InterpolationCase{"${home}", "${home}", nullptr},
        InterpolationCase{"trailing $", "trailing $", nullptr}, InterpolationCase{"${NOPE}", nullptr, "NOPE"},
        InterpolationCase{"$HOME_DIR", nullptr, "HOME_DIR"}, InterpolationCase{"${HOME", "${HOME", nullptr}),
    testing_support::IndexedName{[](const InterpolationCase& c) { return c.text; }});

}  // namespace
}  // namespace brod::launcher
