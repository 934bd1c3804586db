#pragma once
// Token grouping, the first parse stage: one pass from the left assigns each
// token to a signature (a flag's name, a value option with its value, or a
// positional value) and stops at the first token it cannot place.

#include <string>
#include <unordered_map>
#include <vector>

#include "flagwise/arg_sig.h"
#include "flagwise/result.h"

namespace flagwise {

/// The values collected per signature, each in command-line order.
using GroupedTokens = std::unordered_map<ArgSig, std::vector<std::string>, ArgSig::Hash>;

struct TokenGrouping {
  /// The first token that was not placed and all after it.
  std::vector<std::string> remaining;
  /// The values given per signature; a flag occurrence adds "".
  GroupedTokens grouped;

  /// The grouping, or Failure::MismatchedArguments. Never raises for any input.
  static Result<TokenGrouping> groupArgs(const std::vector<std::string>& flatArgs0, const FlatArgSigs& argSigs,
                                         bool allowPositional, bool allowRepeats, bool allowLeftover,
                                         const NameMapper& nameMapper);
};

}  // namespace flagwise
