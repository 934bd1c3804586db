#include <gtest/gtest.h>

#include <string>

#include "dirizada/ivy/file_fetch.h"
#include "dirizada/ivy/ivy_repository.h"
#include "platform/record_text.h"
#include "support/temp_dir.h"

namespace dirizada::ivy {
namespace {

using ivy_testing::FileFetch;

class IvyRepositoryVersionsTest : public ::testing::Test {
 protected:
  std::string base() const { return "file:" + root_.path().string() + "/"; }

  std::shared_ptr<const IvyRepository> repository(const std::string& pattern) const {
    return IvyRepository::parse(base() + pattern, {}).right();
  }

  // The listing's versions as (latest, release, available) and its URL, or "error: " and the message.
  std::string versions(const IvyRepository& repository, const std::string& organization = "a.b",
                       const std::string& name = "m") const {
    const auto module = core::Module::apply(core::Organization(organization), core::ModuleName(name));
    const auto listing =
        repository.versions(module, fetch_.function()).computation().unsafeRun(platform::ExecutionContext::global());
    if (listing.isLeft()) return "error: " + listing.left();
    const core::Versions& found = listing.right().first;
    std::vector<std::string> available;
    for (const auto& version : found.available0) available.push_back(version.repr());
    return found.latest0.repr() + " " + found.release0.repr() + " " + platform::textOf(available) + " " +
           listing.right().second;
  }

  testing_support::TempDir root_;
  FileFetch fetch_;
};

TEST_F(IvyRepositoryVersionsTest, ListsTheRevisionDirectories) {
  root_.write("a.b/m/.links", "1.0/\n1.1-SNAPSHOT/\nnotes.txt\n0.9/");
  const auto listed = repository("[organisation]/[module]/[revision]/ivy.xml");
  EXPECT_EQ(versions(*listed), "1.1-SNAPSHOT 1.0 List(1.0, 1.1-SNAPSHOT, 0.9) " + base() + "a.b/m/");
  const auto artifact = fetch_.artifacts().at(0);
  EXPECT_EQ(artifact.url, base() + "a.b/m/.links");
  EXPECT_TRUE(artifact.changing);
  EXPECT_TRUE(artifact.checksumUrls.empty());
  EXPECT_EQ(artifact.extra.size(), 1u);
  EXPECT_EQ(artifact.extra.at("cache-errors"), util::Artifact::apply(""));
  EXPECT_EQ(listed->revisionListingPatternOpt(), listed->revisionListingPatternOpt());
  EXPECT_EQ(listed->revisionListingPatternOpt()->string(), base() + "[organisation]/[module]/");
}

TEST_F(IvyRepositoryVersionsTest, ReadsListingTextsAsTheCacheGivesThem) {
  const struct {
    std::string listing;
    std::string expected;
  } cases[] = {
      // A line ended by "\r\n" keeps its "\r" and names no directory.
      {"1.0/\r\n2.0/\r\n", "  List() "},
      {"1.0/\r\n2.0/", "2.0 2.0 List(2.0) "},
      {"/\na b/\n1.0+/\n", "1.0+ 1.0+ List(1.0+) "},
      {"1.0-SNAPSHOT/\n2.0-SNAPSHOT/\n", "2.0-SNAPSHOT  List(1.0-SNAPSHOT, 2.0-SNAPSHOT) "},
      // Entries that would lead out of the module's directory are dropped.
      {"../\n./\n..\\/\n1.0/../../x/\nhttp:/other/2.0/\n3.0/\n", "3.0 3.0 List(3.0) "},
      {"2.0/\n1.0/\n2.0/\n", "2.0 2.0 List(2.0, 1.0, 2.0) "},
  };
  int count = 0;
  for (const auto& c : cases) {
    const std::string name = "m" + std::to_string(count++);
    root_.write("a.b/" + name + "/.links", c.listing);
    EXPECT_EQ(versions(*repository("[organisation]/[module]/[revision]/ivy.xml"), "a.b", name),
              c.expected + base() + "a.b/" + name + "/")
        << c.listing;
  }
}

TEST_F(IvyRepositoryVersionsTest, ListsTheLocalDirectoryThroughTheFetchFunction) {
  root_.write("org/lib/1.0/ivy.xml", "");
  root_.write("org/lib/2.0/ivy.xml", "");
  root_.write("org/lib/README", "");
  EXPECT_EQ(versions(*repository("[organisation]/[module]/[revision]/ivy.xml"), "org", "lib"),
            "2.0 2.0 List(1.0, 2.0) " + base() + "org/lib/");
}

TEST_F(IvyRepositoryVersionsTest, PatternsThatListNothing) {
  // The revision only inside an optional part: no listing, nothing fetched.
  EXPECT_EQ(versions(*repository("[organisation]/[module](-[revision])/ivy.xml")), "  List() ");
  // A listing pattern that names no directory.
  EXPECT_EQ(versions(*repository("[organisation]/[module]/ivy-[revision].xml")),
            "error: Don't know how to list revisions of " + base() + "[organisation]/[module]/ivy-[revision].xml");
  EXPECT_EQ(versions(*repository("[organisation]/[branch]/[revision]/ivy.xml")), "error: Variables not found: branch");
  EXPECT_TRUE(fetch_.artifacts().empty());
  // The listing's error text comes back unchanged.
  EXPECT_EQ(versions(*repository("[organisation]/[module]/[revision]/ivy.xml"), "x", "y"),
            "error: not found: " + base() + "x/y/.links");
}

TEST_F(IvyRepositoryVersionsTest, ListsFromTheDescriptorPatternWhenThereIsOne) {
  root_.write("meta/a.b/m/.links", "3.0/\n");
  const auto listed =
      IvyRepository::parse(base() + "[organisation]/[module]/jars/[artifact]-[revision].jar",
                           {.metadataPattern = base() + "meta/[organisation]/[module]/[revision]/ivy.xml"})
          .right();
  EXPECT_EQ(versions(*listed), "3.0 3.0 List(3.0) " + base() + "meta/a.b/m/");
}

TEST(IvyRepositoryListingErrorTest, NamesThePatternWithoutItsPassword) {
  const auto repository = IvyRepository::parse("https://u:secret@host/[module]/ivy-[revision].xml", {}).right();
  const auto module = core::Module::apply(core::Organization("o"), core::ModuleName("m"));
  const auto listing = repository->versions(module, FileFetch().function())
                           .computation()
                           .unsafeRun(platform::ExecutionContext::global());
  EXPECT_EQ(listing.left(), "Don't know how to list revisions of https://u:****@host/[module]/ivy-[revision].xml");
}

}  // namespace
}  // namespace dirizada::ivy
