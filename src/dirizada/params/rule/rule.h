#pragma once
// Rule: a check run on a finished resolution.

#include <string>

namespace dirizada::params::rule {

class Rule {
 public:
  virtual ~Rule() = default;
  /// The record text, which violation messages quote.
  virtual std::string toString() const = 0;
};

}  // namespace dirizada::params::rule
