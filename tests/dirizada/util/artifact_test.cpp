#include "dirizada/util/artifact.h"

#include <gtest/gtest.h>

namespace dirizada::util {
namespace {

TEST(Artifact, FromUrlReadsATrailingChangeMarker) {
  struct Case {
    std::string text;
    std::string url;
    bool changing;
  };
  const std::vector<Case> cases{
      {"https://h/jdk.tgz?changing", "https://h/jdk.tgz", true},
      {"https://h/jdk.tgz?changing=true", "https://h/jdk.tgz", true},
      {"https://h/jdk.tgz?changing=false", "https://h/jdk.tgz", false},
      {"https://h/jdk.tgz", "https://h/jdk.tgz", false},
      {"https://h/jdk.tgz?changing=yes", "https://h/jdk.tgz?changing=yes", false},
      {"https://h/jdk.tgz?changing&x=1", "https://h/jdk.tgz?changing&x=1", false},
      {"https://h/jdk.tgz?Changing", "https://h/jdk.tgz?Changing", false},
      {"https://h/a?changing?changing", "https://h/a?changing", true},
      {"?changing", "", true},
  };
  for (const Case& c : cases) {
    Artifact artifact = Artifact::fromUrl(c.text);
    EXPECT_EQ(artifact.url, c.url) << c.text;
    EXPECT_EQ(artifact.changing, c.changing) << c.text;
    EXPECT_EQ(artifact, Artifact::apply(c.url).withChanging(c.changing)) << c.text;
  }
}

TEST(Artifact, ApplyTextForm) {
  EXPECT_EQ(Artifact::apply("https://repo/a.jar").toString(),
            "Artifact(https://repo/a.jar, Map(), Map(), false, false, None)");
}

TEST(Artifact, FullTextFormMasksEverySecret) {
  Authentication auth(std::string("user1"), std::string("s3cret"), {{"X-Token", "tok-123"}}, false, std::nullopt, true,
                      false, {});
  Artifact artifact = Artifact::apply("https://bob:hunter2@repo/a.jar")
                          .withChecksumUrls({{"SHA-1", "https://repo/a.jar.sha1"}})
                          .withExtra({{"sig", Artifact::apply("https://repo/a.jar.asc").withOptional(true)}})
                          .withChanging(true)
                          .withAuthentication(auth);
  const std::string text = artifact.toString();
  EXPECT_EQ(text,
            "Artifact(https://bob:****@repo/a.jar, Map(SHA-1 -> https://repo/a.jar.sha1), "
            "Map(sig -> Artifact(https://repo/a.jar.asc, Map(), Map(), false, true, None)), true, false, "
            "Some(Authentication(Some(user1), ****, List((X-Token,****)), List(), false, None, true, false)))");
  for (const char* secret : {"s3cret", "tok-123", "hunter2"}) EXPECT_EQ(text.find(secret), std::string::npos);
}

TEST(Artifact, EqualityAndHashCoverEveryField) {
  const Artifact base = Artifact::apply("https://repo/a.jar");
  EXPECT_EQ(base, Artifact::apply("https://repo/a.jar"));
  EXPECT_EQ(base.hashCode(), Artifact::apply("https://repo/a.jar").hashCode());
  const std::vector<Artifact> different{
      base.withUrl("https://repo/b.jar"),
      base.withChecksumUrls({{"MD5", "https://repo/a.jar.md5"}}),
      base.withExtra({{"sig", Artifact::apply("https://repo/a.jar.asc")}}),
      base.withChanging(true),
      base.withOptional(true),
      base.withAuthentication(Authentication("user")),
  };
  for (const Artifact& other : different) EXPECT_NE(base, other) << other.toString();
  EXPECT_NE(base.withExtra({{"sig", Artifact::apply("x")}}), base.withExtra({{"sig", Artifact::apply("y")}}));
}

}  // namespace
}  // namespace dirizada::util
