#pragma once
// A list of repository strings, each read by itself, every error kept.

#include <string>
#include <vector>

#include "dirizada/platform_repository_parser.h"
#include "dirizada/util/traverse.h"
#include "dirizada/util/validation_nel.h"

namespace dirizada {

struct RepositoryParser {
  using Repositories = std::vector<RepositoryPtr>;

  /// The repositories in input order, or the errors of every bad string in
  /// input order. Every string is read as a repository of its own (no
  /// caller here passes a list of defaults for a keyword to stand for).
  static util::ValidationNel<std::string, Repositories> repositories0(const std::vector<std::string>& inputs) {
    return util::validationNelTraverse(inputs, [](const std::string& input) {
      return util::ValidationNel<std::string, RepositoryPtr>::fromEither(PlatformRepositoryParser::repository(input));
    });
  }
};

}  // namespace dirizada
