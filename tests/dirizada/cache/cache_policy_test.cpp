/*
 * Checks the cache policy values and the parser that turns mode words into them. The first test
 * takes each policy that accepts changing artifacts to its rejecting partner and back. The other
 * two feed single words and comma-separated lists to the parser, whose right side holds policies
 * and whose left side holds error text. Policies are compared by pointer, so the checks rely on
 * one shared object per policy.
 */
#include "dirizada/cache/cache_policy.h"

#include <gtest/gtest.h>

#include "dirizada/cache/cache_policy_parser.h"

namespace dirizada::cache {
namespace {

using Parser = CachePolicyParser;

TEST(CachePolicy, FamiliesAndTheirMappings) {
  const struct {
    const CachePolicy* policy;
    const char* text;
    // Several policies share a partner, so rejecting loses detail: LocalOnly, LocalOnlyIfValid and
    // LocalUpdateChanging all become NoChanging::LocalOnly.
    const CachePolicy* rejecting;
  } cases[] = {
      {CachePolicy::LocalOnly, "LocalOnly", CachePolicy::NoChanging::LocalOnly},
      {CachePolicy::LocalOnlyIfValid, "LocalOnlyIfValid", CachePolicy::NoChanging::LocalOnly},
      {CachePolicy::LocalUpdateChanging, "LocalUpdateChanging", CachePolicy::NoChanging::LocalOnly},
      {CachePolicy::LocalUpdate, "LocalUpdate", CachePolicy::NoChanging::LocalUpdate},
      {CachePolicy::UpdateChanging, "UpdateChanging", CachePolicy::NoChanging::FetchMissing},
      {CachePolicy::Update, "Update", CachePolicy::NoChanging::FetchMissing},
      {CachePolicy::FetchMissing, "FetchMissing", CachePolicy::NoChanging::FetchMissing},
      {CachePolicy::ForceDownload, "ForceDownload", CachePolicy::NoChanging::ForceDownload},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.policy->toString(), c.text);
    EXPECT_TRUE(c.policy->acceptsChangingArtifacts());
    EXPECT_EQ(c.policy->acceptChanging(), c.policy);
    EXPECT_EQ(c.policy->rejectChanging(), c.rejecting);
    EXPECT_FALSE(c.rejecting->acceptsChangingArtifacts());
    EXPECT_EQ(c.rejecting->rejectChanging(), c.rejecting);
    EXPECT_EQ(c.rejecting->toString(), "NoChanging." + std::string(c.rejecting->productPrefix()));
    // Back to the value of the same short name, not necessarily the start.
    EXPECT_EQ(c.rejecting->acceptChanging()->productPrefix(), c.rejecting->productPrefix());
    EXPECT_TRUE(c.rejecting->acceptChanging()->acceptsChangingArtifacts());
  }
  // The round trip does not return to its start: LocalUpdateChanging rejects to
  // NoChanging::LocalOnly, whose accepting partner is LocalOnly.
  EXPECT_EQ(CachePolicy::LocalUpdateChanging->rejectChanging()->acceptChanging(), CachePolicy::LocalOnly);
  // Both partners share a hash while remaining different objects, so the hash alone cannot tell
  // them apart.
  EXPECT_EQ(CachePolicy::LocalOnly->hashCode(), 798614935);
  EXPECT_EQ(CachePolicy::NoChanging::LocalOnly->hashCode(), 798614935);
  EXPECT_NE(CachePolicy::LocalOnly, CachePolicy::NoChanging::LocalOnly);
}

TEST(CachePolicy, WordsAreMatchedExactly) {
  EXPECT_EQ(Parser::cachePolicy("offline").right(), CachePolicy::LocalOnly);
  EXPECT_EQ(Parser::cachePolicy("update-local-no-changing").right(), CachePolicy::NoChanging::LocalUpdate);
  EXPECT_EQ(Parser::cachePolicy("force-no-changing").right(), CachePolicy::NoChanging::ForceDownload);
  // Neither case nor blanks are forgiven, and "default" is refused here because it has a meaning
  // only inside a list.
  for (const char* word : {"Offline", " offline", "offline ", "default", ""}) {
    SCOPED_TRACE(word);
    ASSERT_TRUE(Parser::cachePolicy(word).isLeft());
    EXPECT_EQ(Parser::cachePolicy(word).left(), "Unrecognized cache policy: " + std::string(word));
  }
}

TEST(CachePolicy, ListsWithDefaultWords) {
  const CachePolicies defaults = {CachePolicy::LocalUpdateChanging, CachePolicy::FetchMissing};
  // "default" is replaced in place by the given defaults, while "pure" and "no-changing" insert
  // their rejecting partners: LocalUpdateChanging becomes NoChanging.LocalOnly. Trailing empty
  // pieces are dropped, so "," yields an empty list, and duplicates are kept.
  const struct {
    const char* text;
    std::string policies;
  } cases[] = {
      {"offline,missing", "List(LocalOnly, FetchMissing)"},
      {"default,force", "List(LocalUpdateChanging, FetchMissing, ForceDownload)"},
      {"pure", "List(NoChanging.LocalOnly, NoChanging.FetchMissing)"},
      {"no-changing,missing", "List(NoChanging.LocalOnly, NoChanging.FetchMissing, FetchMissing)"},
      {"offline,", "List(LocalOnly)"},
      {",", "List()"},
      {"missing,missing", "List(FetchMissing, FetchMissing)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = Parser::cachePolicies0(c.text, defaults);
    ASSERT_TRUE(parsed.isRight());
    EXPECT_EQ(textOf(parsed.right()), c.policies);
  }
  // A leading empty piece counts as a word, unlike a trailing one. Errors are gathered in order
  // instead of stopping at the first, and the valid "offline" does not rescue the list.
  const auto refused = Parser::cachePolicies0(",offline, missing,nope", defaults);
  ASSERT_TRUE(refused.isLeft());
  EXPECT_EQ(refused.left(),
            (std::vector<std::string>{"Unrecognized cache policy: ", "Unrecognized cache policy:  missing",
                                      "Unrecognized cache policy: nope"}));
  // With no defaults passed, "default" expands to nothing.
  EXPECT_EQ(textOf(Parser::cachePolicies0("default").right()), "List()");
}

}  // namespace
}  // namespace dirizada::cache
