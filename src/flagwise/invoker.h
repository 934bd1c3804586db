#pragma once
// Invocation, the second parse stage: every field's value is read from its
// grouped tokens or taken from its default, all field failures are
// collected, and only when every field has a value is the record built.

#include <any>
#include <string>
#include <vector>

#include "flagwise/arg_sig.h"
#include "flagwise/main_data.h"
#include "flagwise/result.h"
#include "flagwise/token_grouping.h"

namespace flagwise {

class ParserForClass;

struct Invoker {
  /// Groups `tokens` and, when that succeeds, asks the parser for its
  /// companion and invokes; a grouping failure comes back unchanged.
  static Result construct(const ParserForClass& parser, const std::vector<std::string>& tokens, bool allowPositional,
                          bool allowRepeats, const NameMapper& nameMapper);
  /// Reads every field and builds the record; anything raised becomes
  /// Result::Failure::Exception.
  static Result invoke(const std::any& base, const MainData& main, const TokenGrouping& grouping);
};

}  // namespace flagwise
