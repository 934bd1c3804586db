/*
 * Checks how lines of the form host(realm) user:password are split into DirectCredentials, and how
 * a text of several lines is parsed. Single lines cover both accepted splits and refused input;
 * sequences cover blank lines and the collection of errors.
 */
#include "dirizada/parse/credentials_parser.h"

#include <gtest/gtest.h>

namespace dirizada::parse {
namespace {

using credentials::DirectCredentials;

TEST(CredentialsParser, Lines) {
  // The password starts after the first colon and is kept exactly, so alice:pa:ss word has the
  // password pa:ss word with its trailing space. The realm takes the longest match, which makes
  // "a) (b" a single realm.
  const struct {
    const char* line;
    DirectCredentials entry;
  } cases[] = {
      {"repo.example alice:s3cret", DirectCredentials::of("repo.example", "alice", "s3cret")},
      {"repo.example(My Realm)   alice:pa:ss word ",
       DirectCredentials::of("repo.example", "alice", "pa:ss word ").withRealm("My Realm")},
      {"h(a) (b) u:p", DirectCredentials::of("h", "u", "p").withRealm("a) (b")},
      {" u:p", DirectCredentials::of("", "u", "p")},
      {"h u:", DirectCredentials::of("h", "u", "")},
      // A user name may hold what ends a line elsewhere.
      {"h u\u2028v:p", DirectCredentials::of("h", "u\u2028v", "p")},
      // The longest realm holds a line terminator, so a shorter one is taken.
      {"h(a) (b\u2028) u:p", DirectCredentials::of("h", "(b\u2028) u", "p").withRealm("a")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto parsed = CredentialsParser::parse(c.line);
    ASSERT_TRUE(parsed.isRight());
    EXPECT_EQ(parsed.right(), c.entry);
  }
  // Besides line terminators, these cover a host with a port or underscore, a missing colon, user
  // or separating space, and a leading tab, although a leading space is accepted above.
  for (const char* line :
       {"h:8080 u:p", "h u", "h :p", "hu:p", "h_x u:p", "\th u:p",
        // Realm and password stop at line terminators.
        "h(r\u0085) u:p", "h(\u2028) u:p", "h(r\u2029) u:p", "h u:p\u0085", "h u:\u2028p", "h u:p\u2029q"}) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(CredentialsParser::parse(line).isLeft());
    EXPECT_EQ(CredentialsParser::parse(line).left(), "Malformed credentials");
  }
}

TEST(CredentialsParser, Sequences) {
  // The literal is split after \xA0 because a hexadecimal escape takes in every hex digit that
  // follows, and the b of the next entry would become part of it.
  const auto two = CredentialsParser::parseSeq(
      "  a u:p\n\n\xC2\xA0"
      "b v:q\r\n");
  ASSERT_TRUE(two.isRight());
  EXPECT_EQ(two.right(), (std::vector{DirectCredentials::of("a", "u", "p"), DirectCredentials::of("b", "v", "q")}));
  EXPECT_TRUE(CredentialsParser::parseSeq("").right().empty());
  EXPECT_TRUE(CredentialsParser::parseSeq(" \n \r\n").right().empty());
  // Errors are gathered to the end of the text instead of stopping at the first bad line, and the
  // valid first line does not turn the result into a success.
  const auto bad = CredentialsParser::parseSeq("a u:p\nbad\n\t\nb(r\u2028) u:p\nc u:p\u0085\n");
  ASSERT_TRUE(bad.isLeft());
  EXPECT_EQ(bad.left(), std::vector<std::string>(4, "Malformed credentials"));
}

}  // namespace
}  // namespace dirizada::parse
