#pragma once
// A Maven mirror: Maven repositories whose root equals one of `from` (or
// every one, with "*") are moved to the root `to`, losing their credentials.

#include <string>
#include <vector>

#include "dirizada/params/mirror.h"

namespace dirizada::params {

class MavenMirror final : public Mirror {
 public:
  MavenMirror(std::vector<std::string> from, std::string to);

  const std::vector<std::string>& from() const { return from_; }
  const std::string& to() const { return to_; }

  std::optional<RepositoryPtr> matches(const RepositoryPtr& repository) const override;
  /// "MavenMirror(List(a, b), to)".
  std::string toString() const override;
  bool operator==(const MavenMirror& other) const { return from_ == other.from_ && to_ == other.to_; }

 private:
  std::vector<std::string> from_;
  std::string to_;
  bool matchesAll_;
};

}  // namespace dirizada::params
