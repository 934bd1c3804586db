#pragma once
// A tree mirror: rewrites a URL prefix. A Maven root equal to a source or
// continuing it after a "/", and an Ivy repository whose patterns' constant
// text begins with one, move under `to` with the rest kept; the first
// fitting source in list order is used.

#include <string>
#include <vector>

#include "dirizada/params/mirror.h"

namespace dirizada::params {

class TreeMirror final : public Mirror {
 public:
  TreeMirror(std::vector<std::string> from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}

  const std::vector<std::string>& from() const { return from_; }
  const std::string& to() const { return to_; }

  std::optional<RepositoryPtr> matches(const RepositoryPtr& repository) const override;
  /// "TreeMirror(List(a, b), to)".
  std::string toString() const override;
  bool operator==(const TreeMirror& other) const { return from_ == other.from_ && to_ == other.to_; }

 private:
  std::vector<std::string> from_;
  std::string to_;
};

}  // namespace dirizada::params
