/*
 * Checks how URI text is split into parts, refused, resolved against a base and written back,
 * either unchanged or in ASCII. Parsing comes in two forms: parse throws a Failure on bad text,
 * while tryParse gives a result that tests false.
 */
#include "platform/uri.h"

#include <gtest/gtest.h>

#include "platform/failure.h"

namespace platform {
namespace {

TEST(Uri, ParsesComponents) {
  const Uri uri = Uri::parse("https://user:pw@repo.example:8443/a/b?q=1#frag");
  EXPECT_EQ(uri.scheme, "https");
  EXPECT_EQ(uri.authority, "user:pw@repo.example:8443");
  EXPECT_EQ(uri.userInfo, "user:pw");
  EXPECT_EQ(uri.host, "repo.example");
  EXPECT_EQ(uri.port, 8443);
  EXPECT_EQ(uri.path, "/a/b");
  EXPECT_EQ(uri.query, "q=1");
  EXPECT_EQ(uri.fragment, "frag");
  EXPECT_EQ(uri.toString(), "https://user:pw@repo.example:8443/a/b?q=1#frag");

  const Uri literal = Uri::parse("http://[::1]:80/x");
  EXPECT_EQ(literal.host, "[::1]");
  EXPECT_EQ(literal.port, 80);
  // A port that the text leaves out is reported as -1.
  EXPECT_EQ(Uri::parse("http://h/").port, -1);
  EXPECT_TRUE(Uri::parse("mailto:a@b").isOpaque());
  EXPECT_FALSE(Uri::parse("/x/y").isAbsolute());
  // Text before the first colon is the scheme, so a bare host and port does not parse as an
  // authority.
  EXPECT_EQ(Uri::parse("host:8080").scheme, "host");
}

TEST(Uri, RefusesMalformedReferences) {
  for (const char* text : {"http://h/a b", "http://h/%zz", "http://h:80x/", "http://h:99999/", "http://[::1/",
                           "1http://h/", "http://h/a\nb", "http://h/<x>", ":x", "http:"}) {
    SCOPED_TRACE(text);
    try {
      Uri::parse(text);
      // FAIL returns from the test, so the first text accepted also ends the loop.
      FAIL() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.typeName(), kUriSyntaxException);
    }
  }
  EXPECT_FALSE(Uri::tryParse("http://h/a b"));
  EXPECT_TRUE(Uri::tryParse("http://h/caf\xc3\xa9"));
}

TEST(Uri, ResolvesReferencesAsRfc3986Examples) {
  // The base path is /b/c/d;p, and a relative path replaces its last segment: ../g gives /b/c/../g
  // and then /b/g. With ../../../g the surplus step up stops at the root, giving /g. An empty
  // reference keeps the base's query, while ?y replaces it.
  const Uri base = Uri::parse("http://a/b/c/d;p?q");
  const struct {
    const char* reference;
    const char* target;
  } cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"g/../h", "http://a/b/c/h"},
      {"https://x/y/../z", "https://x/z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(base.resolve(Uri::parse(c.reference)).toString(), c.target);
  }
}

TEST(Uri, AsciiFormEncodesNonAsciiAsUtf8) {
  // The two bytes of the accented letter are encoded; %41 stays as written and is not decoded to
  // A.
  EXPECT_EQ(Uri::parse("http://h/caf\xc3\xa9?x=%41").toAsciiString(), "http://h/caf%C3%A9?x=%41");
}

TEST(Uri, UserInfoIsStripped) {
  EXPECT_EQ(withoutUserInfo("https://u:p@h:1/x?y"), "https://h:1/x?y");
  EXPECT_EQ(withoutUserInfo("https://h/x"), "https://h/x");
  EXPECT_EQ(withoutUserInfo("not a uri"), "not a uri");
}

}  // namespace
}  // namespace platform
