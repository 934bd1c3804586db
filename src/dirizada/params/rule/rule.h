#pragma once
// Rule: a check run on a finished resolution. Header-only, so that the
// errors a violated rule becomes can name it without the rules' library.

#include <string>

namespace dirizada::params::rule {

class Rule {
 public:
  virtual ~Rule() = default;
  /// The record text, which violation messages quote.
  virtual std::string toString() const = 0;
};

}  // namespace dirizada::params::rule
