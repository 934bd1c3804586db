/*
 * Checks how start, text and end events become fields of the parser's state. Most tests send XML
 * through readPom; those that depend on how text is split, on unbalanced events or on interleaving
 * call the parser directly. A content element is recognised by its full path from the root and
 * receives, when it ends, the text gathered since the last tag.
 */
#include "dirizada/maven/pom_parser.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "read_pom.h"

namespace dirizada::maven {
namespace {

using testing_support::project;
using testing_support::readPom;

TEST(PomParserTest, ContentTextIsTrimmedAndEmptyElementsGiveEmptyText) {
  auto parser = readPom(project("<version>\n   1.0 \t\n</version><groupId/><description> a  b </description>"));
  EXPECT_EQ(parser.state().version, "1.0");
  EXPECT_EQ(parser.state().groupId, "");
  EXPECT_EQ(parser.state().description, "a  b");
}

// The events are sent by hand to control where the text is cut. Trimming must follow the joining:
// blanks are removed around the whole value org.example, not around each piece.
TEST(PomParserTest, TextInSeveralPiecesIsJoined) {
  PomParser parser;
  parser.startElement("project");
  parser.startElement("groupId");
  parser.characters(" org.");
  parser.characters("example ");
  parser.endElement("groupId");
  parser.endElement("project");
  EXPECT_EQ(parser.state().groupId, "org.example");
}

// A child's start drops the text before it and its end drops its own text, so from a, b and c just
// c is left when groupId ends.
TEST(PomParserTest, OnlyTextAfterTheLastChildReachesTheRow) {
  auto parser = readPom(project("<groupId>a<x>b</x>c</groupId>"));
  EXPECT_EQ(parser.state().groupId, "c");
}

TEST(PomParserTest, PropertiesKeepTheirNameAndUntrimmedText) {
  auto parser = readPom(project("<properties><any.name> x </any.name><other/></properties>"));
  std::vector<core::Project::Property> expected{{"any.name", " x "}, {"other", ""}};
  EXPECT_EQ(parser.state().properties, expected);
  // The remembered property name is cleared once the property ends, otherwise it could be applied
  // to a later element.
  EXPECT_FALSE(parser.state().propertyNameOpt);
}

TEST(PomParserTest, ElementNestedInAPropertyIsIgnoredAndCutsItsText) {
  auto parser = readPom(project("<properties><a>x<b>y</b>z</a></properties>"));
  std::vector<core::Project::Property> expected{{"a", "z"}};
  EXPECT_EQ(parser.state().properties, expected);
}

// Each document holds a groupId text at a path that must not match, so the field keeps its initial
// empty text. A prefixed name is compared with its prefix, and letter case counts.
TEST(PomParserTest, ElementsMatchOnlyAtTheirFullPath) {
  struct Case {
    const char* name;
    const char* xml;
  };
  const Case cases[] = {
      {"known name under an element without a row", "<project><foo><groupId>g</groupId></foo></project>"},
      {"prefixed project element", "<pom:project xmlns:pom=\"urn:x\"><pom:groupId>g</pom:groupId></pom:project>"},
      {"project not at the root", "<root><project><groupId>g</groupId></project></root>"},
      {"name in another letter case", "<project><GroupId>g</GroupId></project>"},
  };
  for (const auto& c : cases) {
    auto parser = readPom(c.xml);
    EXPECT_EQ(parser.state().groupId, "") << c.name;
  }
}

TEST(PomParserTest, TextOutsideRowsIsIgnored) {
  // Text directly inside a section or an unhandled element must not leak
  // into the next content element.
  auto parser = readPom(project("stray<scm>noise<url>u</url>more</scm><build>b</build><url>home</url>"));
  // Fatal, because the optional is dereferenced on the next line.
  ASSERT_TRUE(parser.state().scmOpt);
  EXPECT_EQ(parser.state().scmOpt->url, "u");
  EXPECT_EQ(parser.state().url, "home");
}

// The path of open elements starts empty, so an end event has nothing to remove and the failure
// comes from the list operation itself. FAIL returns from the test instead of throwing, so the
// handler below does not see it.
TEST(PomParserTest, EndWithoutStartFails) {
  PomParser parser;
  try {
    parser.endElement("project");
    FAIL() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.message(), "tail of empty list");
  }
}

// Two documents read at once, their events interleaved: no path, text or
// state of one reader may reach the other.
TEST(PomParserTest, InterleavedReadersKeepTheirOwnPathTextAndState) {
  PomParser first;
  PomParser second;
  first.startElement("project");
  second.startElement("project");
  first.startElement("groupId");
  second.startElement("artifactId");
  first.characters("one");
  second.characters("two");
  second.endElement("artifactId");
  // The second reader has just ended an element between two text pieces of the first. With a
  // shared text buffer, "one" would be lost or mixed with "two" instead of giving one-more.
  first.characters("-more");
  second.startElement("groupId");
  first.endElement("groupId");
  second.characters("g2");
  second.endElement("groupId");
  first.endElement("project");
  second.endElement("project");
  EXPECT_EQ(first.state().groupId, "one-more");
  EXPECT_FALSE(first.state().artifactIdOpt);
  EXPECT_EQ(second.state().groupId, "g2");
  EXPECT_EQ(second.state().artifactIdOpt, "two");
}

}  // namespace
}  // namespace dirizada::maven
