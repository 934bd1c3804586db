#pragma once
// How the download cache may use its local copy of a file and when it must go
// to the network: twelve fixed values in two families, those that accept
// artifacts changing under the same URL (Mixed) and those that reject them
// (NoChanging). Values are process-wide and compared by identity.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dirizada::cache {

class CachePolicy {
 public:
  enum class Family { Mixed, NoChanging };

  static const CachePolicy* const LocalOnly;
  static const CachePolicy* const LocalOnlyIfValid;
  static const CachePolicy* const LocalUpdateChanging;
  static const CachePolicy* const LocalUpdate;
  static const CachePolicy* const UpdateChanging;
  static const CachePolicy* const Update;
  static const CachePolicy* const FetchMissing;
  static const CachePolicy* const ForceDownload;
  struct NoChanging {
    static const CachePolicy* const LocalOnly;
    static const CachePolicy* const LocalUpdate;
    static const CachePolicy* const FetchMissing;
    static const CachePolicy* const ForceDownload;
  };

  /// The value a user's word names ("offline", "update-local-no-changing"),
  /// matched exactly; null for any other text.
  static const CachePolicy* fromWord(std::string_view word);

  Family family() const { return family_; }
  /// The policy for an artifact that may change: a Mixed value itself, a
  /// NoChanging value its Mixed counterpart of the same short name.
  const CachePolicy* acceptChanging() const;
  bool acceptsChangingArtifacts() const { return family_ == Family::Mixed; }
  /// The policy when changing artifacts must be refused.
  const CachePolicy* rejectChanging() const;
  /// The short name, the same in both families ("LocalOnly").
  std::string_view productPrefix() const { return prefix_; }
  /// "NoChanging." before the short name for that family.
  std::string toString() const;
  /// The string hash of the short name, as both families share it.
  std::int32_t hashCode() const;

  CachePolicy(const CachePolicy&) = delete;
  CachePolicy& operator=(const CachePolicy&) = delete;

  /// The values are the twelve constants above; nothing else makes one.
  struct Key {
    explicit constexpr Key() = default;
  };
  constexpr CachePolicy(Key, Family family, const char* prefix, int counterpart)
      : family_(family), prefix_(prefix), counterpart_(counterpart) {}

 private:
  Family family_;
  const char* prefix_;
  // Index of the value in the other direction: rejectChanging of a Mixed
  // value, acceptChanging of a NoChanging one.
  int counterpart_;
};

using CachePolicies = std::vector<const CachePolicy*>;

/// The text form of a list: "List(LocalUpdateChanging, FetchMissing)".
std::string textOf(const CachePolicies& policies);

}  // namespace dirizada::cache
