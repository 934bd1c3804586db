#pragma once
// Cache policies named in settings: one word, or a comma-separated list in
// which "default", "pure" and "no-changing" stand for whole lists.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/cache/cache_policy.h"
#include "dirizada/util/either.h"
#include "platform/text.h"

namespace dirizada::cache {

struct CachePolicyParser {
  /// One policy by its exact word, or "Unrecognized cache policy: " + word.
  static util::Either<std::string, const CachePolicy*> cachePolicy(std::string_view word) {
    if (const CachePolicy* policy = CachePolicy::fromWord(word)) return util::Right(policy);
    return util::Left("Unrecognized cache policy: " + std::string(word));
  }

  /// The policies of every piece in text order, or the messages of every
  /// refused piece. Empty pieces at the end are dropped; others are refused.
  static util::Either<std::vector<std::string>, CachePolicies> cachePolicies0(
      std::string_view text, const std::optional<CachePolicies>& defaults = std::nullopt) {
    std::vector<std::string> errors;
    CachePolicies policies;
    for (const std::string& piece : platform::split(text, ',')) {
      if (piece == "default") {
        if (defaults) policies.insert(policies.end(), defaults->begin(), defaults->end());
      } else if (piece == "pure" || piece == "no-changing") {
        CachePolicies rejecting;
        for (const CachePolicy* policy : defaults.value_or(CachePolicies{})) {
          const CachePolicy* rejected = policy->rejectChanging();
          if (std::find(rejecting.begin(), rejecting.end(), rejected) == rejecting.end()) rejecting.push_back(rejected);
        }
        policies.insert(policies.end(), rejecting.begin(), rejecting.end());
      } else {
        const auto parsed = cachePolicy(piece);
        if (parsed.isLeft()) {
          errors.push_back(parsed.left());
        } else {
          policies.push_back(parsed.right());
        }
      }
    }
    if (!errors.empty()) return util::Left(std::move(errors));
    return util::Right(std::move(policies));
  }
};

}  // namespace dirizada::cache
