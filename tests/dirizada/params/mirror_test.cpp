// Mirror strings, how each kind of mirror rewrites Maven and Ivy
// repositories, and how a list of mirrors is applied to a repository list.

#include "dirizada/params/mirror.h"

#include <gtest/gtest.h>

#include "dirizada/ivy/ivy_repository.h"
#include "dirizada/maven/maven_repository.h"
#include "dirizada/params/maven_mirror.h"
#include "dirizada/params/tree_mirror.h"

namespace dirizada::params {
namespace {

using maven::MavenRepository;

// The credentials are there so that rewritten can check that a mirrored repository no longer
// carries them.
RepositoryPtr mavenAt(std::string root) {
  return MavenRepository::apply(
      MavenRepository::Fields{.root = std::move(root), .authentication = util::Authentication("u", "p")});
}

// Puts the prefix in front of the default pattern, so constStart gives the prefix back. The
// metadata pattern stays unset unless a second prefix is given, because tree mirrors treat the two
// cases differently.
RepositoryPtr ivyAt(std::string prefix, std::optional<std::string> metadata = std::nullopt) {
  ivy::IvyRepository::Fields fields{.pattern = ivy::Pattern::defaultPattern().addPrefix(std::move(prefix))};
  if (metadata) fields.metadataPatternOpt = ivy::Pattern::defaultPattern().addPrefix(std::move(*metadata));
  fields.authentication = util::Authentication("u", "p");
  return ivy::IvyRepository::apply(std::move(fields));
}

// The root of a Maven result, the constant text of an Ivy one, "-" for none.
std::string rewritten(const Mirror& mirror, const RepositoryPtr& repository) {
  const auto result = mirror.matches(repository);
  if (!result) return "-";
  // The pointer cast asks whether the result is a Maven repository. The reference cast further
  // down throws for anything but an Ivy one, so an unexpected type fails the test. Both branches
  // check that the credentials are gone.
  if (const auto* maven = dynamic_cast<const MavenRepository*>(result->get())) {
    EXPECT_FALSE(maven->fields().authentication);
    return maven->root();
  }
  const auto& ivy = dynamic_cast<const ivy::IvyRepository&>(**result);
  EXPECT_FALSE(ivy.fields().authentication);
  return ivy.pattern().constStart();
}

TEST(MirrorStrings, Forms) {
  const struct {
    const char* text;
    bool tree;
    std::string to;
    std::vector<std::string> from;
  } cases[] = {
      {"tree:https://m/ = https://a/x ; https://b/y ", true, "https://m/", {"https://a/x", "https://b/y"}},
      {"https://m=https://a", false, "https://m", {"https://a"}},
      {"maven:https://m=https://a", false, "https://m", {"https://a"}},
      {" tree:https://m=https://a", false, "tree:https://m", {"https://a"}},
      {"=", false, "", {}},
      {"d= ; ;;", false, "d", {}},
      {"d=a=b;c", false, "d", {"a=b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = Mirror::parse(c.text);
    ASSERT_TRUE(parsed.isRight()) << parsed.left();
    if (c.tree) {
      // The cast to a reference throws when parse chose the other kind of mirror, so the kind is
      // checked along with the contents.
      EXPECT_EQ(dynamic_cast<const TreeMirror&>(*parsed.right()), TreeMirror(c.from, c.to));
    } else {
      EXPECT_EQ(dynamic_cast<const MavenMirror&>(*parsed.right()), MavenMirror(c.from, c.to));
    }
  }
  // The message quotes what remains after a known prefix is removed: maven:no equals is reported
  // as 'no equals', while plain is quoted whole.
  for (const auto& [text, quoted] :
       {std::pair{"maven:no equals", "no equals"}, std::pair{"tree:x", "x"}, std::pair{"plain", "plain"}}) {
    const auto parsed = Mirror::parse(text);
    ASSERT_TRUE(parsed.isLeft());
    EXPECT_EQ(parsed.left(),
              "Invalid mirror definition '" + std::string(quoted) + "', expected 'dest=source1;source2;...'");
  }
  EXPECT_EQ(rewritten(*Mirror::parse("=").right(), mavenAt("")), "-");
}

TEST(MavenMirrors, ReplaceWholeRootsOnly) {
  const MavenMirror mirror({"https://a/m", "https://b/m/"}, "https://mirror/m/");
  const struct {
    RepositoryPtr repository;
    std::string root;
  } cases[] = {
      {mavenAt("https://a/m"), "https://mirror/m/"},
      {mavenAt("https://b/m"), "-"},
      {mavenAt("https://a/m/sub"), "-"},
      {ivyAt("https://a/m"), "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.repository->toString());
    EXPECT_EQ(rewritten(mirror, c.repository), c.root);
  }
  // The star matches any Maven root but still no Ivy repository. The copy has
  // versionsCheckHasModule off, whereas the tree mirror test below expects it to be on after a
  // rewrite.
  const auto copy = MavenMirror({"*"}, "https://all").matches(mavenAt("https://any/where"));
  ASSERT_TRUE(copy);
  EXPECT_FALSE(dynamic_cast<const MavenRepository&>(**copy).fields().versionsCheckHasModule);
  EXPECT_FALSE(MavenMirror({"*"}, "https://all").matches(ivyAt("https://any/")));
}

TEST(TreeMirrors, RewritePrefixes) {
  const TreeMirror mirror({"https://a", "https://a/nested", "https://c/"}, "https://m");
  const struct {
    RepositoryPtr repository;
    std::string result;
  } cases[] = {
      {mavenAt("https://a"), "https://m"},
      {mavenAt("https://a/maven2"), "https://m/maven2"},
      {mavenAt("https://a/nested/x"), "https://m/nested/x"},
      {mavenAt("https://ab/x"), "-"},
      {mavenAt("https://c/x"), "-"},
      {ivyAt("https://a/ivy/"), "https://m/ivy/"},
      {ivyAt("https://ab/"), "https://mb/"},
      {ivyAt("https://a/x/", "https://other/"), "-"},
      {ivyAt("https://a/x/", "https://a/meta/"), "https://m/x/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.repository->toString());
    EXPECT_EQ(rewritten(mirror, c.repository), c.result);
  }
  // What follows the source, "/x", is appended to the destination unchanged, so a destination
  // ending in a slash gives two in a row.
  EXPECT_EQ(rewritten(TreeMirror({"https://a"}, "https://m/"), mavenAt("https://a/x")), "https://m//x");
  // The rewritten helper returns the main pattern alone, so the metadata pattern needs a check of
  // its own.
  const auto metadata = mirror.matches(ivyAt("https://a/x/", "https://a/meta/"));
  EXPECT_EQ(dynamic_cast<const ivy::IvyRepository&>(**metadata).fields().metadataPatternOpt->constStart(),
            "https://m/meta/");
  const auto kept = mirror.matches(mavenAt("https://a/x"));
  EXPECT_TRUE(dynamic_cast<const MavenRepository&>(**kept).fields().versionsCheckHasModule);
}

TEST(MirrorReplace, FirstMatchWinsAndRepeatsCollapse) {
  const std::vector<Mirror::MirrorPtr> mirrors = {
      std::make_shared<MavenMirror>(std::vector<std::string>{"https://a", "https://b"}, "https://m"),
      std::make_shared<TreeMirror>(std::vector<std::string>{"https://m"}, "https://never")};
  // Step by step, x, a, b, x, i become x, m, m, x, i, and removing repeats leaves x, m, i in order
  // of first appearance. Repeats collapse even when there are no mirrors, as the last assertion
  // shows.
  const auto result = Mirror::replace(
      {mavenAt("https://x"), mavenAt("https://a"), mavenAt("https://b"), mavenAt("https://x"), ivyAt("https://i/")},
      mirrors);
  std::vector<std::string> roots;
  for (const auto& repository : result) {
    const auto* maven = dynamic_cast<const MavenRepository*>(repository.get());
    roots.push_back(maven ? maven->root()
                          : dynamic_cast<const ivy::IvyRepository&>(*repository).pattern().constStart());
  }
  EXPECT_EQ(roots, (std::vector<std::string>{"https://x", "https://m", "https://i/"}));
  EXPECT_EQ(Mirror::replace({mavenAt("https://x"), mavenAt("https://x")}, {}).size(), 1u);
}

}  // namespace
}  // namespace dirizada::params
