#pragma once
// A list of repository strings, each read by itself, every error kept.
// Header-only: the default repositories (top-level dirizada) use it, and the
// parsers it runs live there too.

#include <string>
#include <vector>

#include "dirizada/internal/platform_repository_parser.h"
#include "dirizada/util/traverse.h"
#include "dirizada/util/validation_nel.h"

namespace dirizada::parse {

struct RepositoryParser {
  using Repositories = std::vector<internal::RepositoryPtr>;

  /// The repositories in input order, or the errors of every bad string in
  /// input order. Every string is read as a repository of its own (no
  /// caller here passes a list of defaults for a keyword to stand for).
  static util::ValidationNel<std::string, Repositories> repositories0(const std::vector<std::string>& inputs) {
    return util::validationNelTraverse(inputs, [](const std::string& input) {
      return util::ValidationNel<std::string, internal::RepositoryPtr>::fromEither(
          internal::PlatformRepositoryParser::repository(input));
    });
  }
};

}  // namespace dirizada::parse
