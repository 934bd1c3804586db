/*
 * Pins when stored credentials apply to a URL and how they are read from a properties file.
 * DirectCredentials carries the matching rules: autoMatches decides whether an entry is offered
 * unasked, while matches answers for a given user name. FileCredentials turns groups of properties
 * that share a prefix into such entries, and a fault in one group fails the whole file. The
 * Credentials type wraps a source so that get and toString work on it directly.
 */
#include "dirizada/credentials/credentials.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "support/temp_dir.h"

namespace dirizada::credentials {
namespace {

TEST(DirectCredentials, MatchingRules) {
  // Starts with host matching on and no realm or HTTPS restriction; the with... calls below return
  // changed copies and leave this entry as it is.
  const auto entry = DirectCredentials::of("repo.example", "user", "pw");
  EXPECT_TRUE(entry.autoMatches("https://repo.example/x", std::nullopt));
  EXPECT_TRUE(entry.autoMatches("http://repo.example:8080/x", std::nullopt));
  EXPECT_TRUE(entry.autoMatches("https://other@repo.example/x", std::nullopt));
  // Each URL misses in one way: a scheme other than http or https, an upper-case scheme, a host in
  // different case, a blank that makes the URL invalid, and another host. Both scheme and host are
  // compared case-sensitively.
  for (const char* url : {"ftp://repo.example/x", "HTTPS://repo.example/x", "https://Repo.example/x",
                          "https://repo.example/a b", "https://elsewhere/x"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(entry.autoMatches(url, std::nullopt));
  }
  // A host with an underscore does not match even when both sides are spelled the same.
  EXPECT_FALSE(DirectCredentials::of("repo_x.example", "user", "pw").autoMatches("https://repo_x.example/x", {}));
  EXPECT_FALSE(entry.withHttpsOnly(true).autoMatches("http://repo.example/x", std::nullopt));
  EXPECT_FALSE(entry.withMatchHost(false).autoMatches("https://repo.example/x", std::nullopt));
  // The host switch affects only automatic matching. A lookup by user name still succeeds,
  // provided the URL itself names no different user, as the next check shows.
  EXPECT_TRUE(entry.withMatchHost(false).matches("https://repo.example/x", "user"));
  EXPECT_FALSE(entry.matches("https://u@repo.example/x", "user"));
  EXPECT_FALSE(entry.matches("https://repo.example/x", "other"));

  const auto realmBound = entry.withRealm("Repo");
  // An entry bound to a realm is not offered until the server's realm is known and equal; the
  // lookup by user name ignores the realm.
  EXPECT_FALSE(realmBound.autoMatches("https://repo.example/x", std::nullopt));
  EXPECT_TRUE(realmBound.autoMatches("https://repo.example/x", "Repo"));
  EXPECT_TRUE(realmBound.matches("https://repo.example/x", "user"));

  DirectCredentials noPassword = entry;
  // Without a password the entry is never offered by itself, yet it still converts to an
  // authentication that carries the user.
  noPassword.passwordOpt.reset();
  EXPECT_FALSE(noPassword.autoMatches("https://repo.example/x", std::nullopt));
  EXPECT_EQ(noPassword.authentication().userOpt(), "user");
  DirectCredentials noUser = entry;
  noUser.usernameOpt.reset();
  // A missing user name becomes an empty one rather than an absent one.
  EXPECT_EQ(noUser.authentication().userOpt(), "");
}

TEST(DirectCredentials, TextFormHidesThePassword) {
  EXPECT_EQ(DirectCredentials::of("h", "u", "secret").toString(),
            "DirectCredentials(h, Some(u), Some(****), None, true, true, false, false)");
}

TEST(FileCredentials, EntriesOfAFile) {
  // Only the last part of a key is the property name, so a.b.username.username belongs to the
  // prefix a.b.username. Entries follow the order of the file, not of the alphabet, and boolean
  // values are read without regard to case.
  const std::string content =
      "central.username=alice\n"
      "central.password=s3cret\n"
      "central.host=repo.example\n"
      "a.b.username.username=bob\n"
      "a.b.username.password=pw\n"
      "a.b.username.host=h2\n"
      "a.b.username.realm=R\n"
      "a.b.username.auto=TRUE\n"
      "a.b.username.https-only=true\n"
      "a.b.username.pass-on-redirect=False\n";
  const auto entries = FileCredentials::parse(content, "creds.properties");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], DirectCredentials::of("repo.example", "alice", "s3cret"));
  EXPECT_EQ(entries[1], DirectCredentials::of("h2", "bob", "pw").withRealm("R").withHttpsOnly(true));
}

TEST(FileCredentials, FaultsFailTheWholeFileWithoutShowingPasswords) {
  // The password is looked up before the host, so a group that lacks both reports the password.
  // Booleans accept nothing but true and false, and a trailing blank counts as part of the value.
  // The messages quote only the boolean, never the password.
  const struct {
    const char* content;
    const char* message;
  } cases[] = {
      {"p.username=u\np.host=h\n", "Property p.password not found in F"},
      {"p.username=u\np.password=secret\n", "Property p.host not found in F"},
      {"p.username=u\n", "Property p.password not found in F"},
      {"p.username=u\np.password=secret\np.host=h\np.auto=yes\n", "For input string: \"yes\""},
      {"p.username=u\np.password=secret\np.host=h\np.auto=true \n", "For input string: \"true \""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    try {
      FileCredentials::parse(c.content, "F");
      FAIL() << "accepted";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(*failure.message(), c.message);
    }
  }
}

TEST(FileCredentials, MissingFiles) {
  testing_support::TempDir dir;
  // The flag marks the file as optional: a missing file then gives no entries, while the same path
  // with false raises.
  EXPECT_TRUE((FileCredentials{dir.file("none"), true}.get().empty()));
  try {
    FileCredentials{dir.file("none"), false}.get();
    FAIL() << "accepted";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(*failure.message(), "Credential file " + dir.file("none") + " not found");
  }
  dir.write("c.properties", "x.username=u\nx.password=p\nx.host=h\n");
  // Held as the general Credentials type, so the free functions get and toString have to pass the
  // call on to the file source.
  const Credentials source = FileCredentials{dir.file("c.properties"), true};
  EXPECT_EQ(get(source), std::vector{DirectCredentials::of("h", "u", "p")});
  EXPECT_EQ(toString(source), "FileCredentials(" + dir.file("c.properties") + ", true)");
}

}  // namespace
}  // namespace dirizada::credentials
