#include "flagwise/invoker.h"

#include <exception>

#include "flagwise/parser_for_class.h"
#include "platform/failure.h"

namespace flagwise {
namespace {

using ParamError = Result::ParamError;

// Runs a reader or a default under a guard; `onRaise` builds the field's
// error from what was raised, outside the guard.
template <typename Compute, typename OnRaise>
ParamResult tryEither(Compute&& compute, OnRaise&& onRaise) {
  std::exception_ptr raised;
  try {
    return compute();
  } catch (...) {
    raised = std::current_exception();
  }
  return ParamResult::Failure{{onRaise(raised)}};
}

ParamResult fromRead(const ArgSig& sig, const Tokens& tokens, Outcome<std::any> read) {
  if (!read.isSuccess()) return ParamResult::Failure{{ParamError{ParamError::Failed{sig, tokens, read.error()}}}};
  return ParamResult::Success{std::move(read).takeValue()};
}

ParamResult prioritizedDefault(const std::any& base, const ArgSig& sig) {
  if (!sig.defaultFn) {
    // Grouping reports such a field as missing, so this is a broken target.
    throw platform::Failure(platform::kIllegalStateException, "no default for " + sig.unMappedName().value_or("?"));
  }
  return tryEither([&]() -> ParamResult { return ParamResult::Success{(*sig.defaultFn)(base)}; },
                   [&](std::exception_ptr e) {
                     return ParamError{ParamError::DefaultFailed{sig, e}};
                   });
}

ParamResult makeReadCall(const GroupedTokens& kvs, const std::any& base, const ArgSig& sig,
                         const TokensReader::Simple& reader) {
  const auto found = kvs.find(sig);
  if (found == kvs.end() && !reader.allowEmpty()) return prioritizedDefault(base, sig);
  const Tokens tokens = found == kvs.end() ? Tokens{} : found->second;
  return tryEither([&] { return fromRead(sig, tokens, reader.read(tokens)); },
                   [&](std::exception_ptr e) {
                     return ParamError{ParamError::Exception{sig, tokens, e}};
                   });
}

ParamResult makeReadVarargsCall(const ArgSig& sig, const Tokens& extras, const TokensReader::Leftover& reader) {
  return tryEither([&] { return fromRead(sig, extras, reader.read(extras)); },
                   [&](std::exception_ptr e) {
                     return ParamError{ParamError::Exception{sig, extras, e}};
                   });
}

ParamResult readField(const std::any& base, const ArgSig& sig, const GroupedTokens& kvs, const Tokens& extras) {
  const TokensReader* reader = sig.reader.get();
  if (dynamic_cast<const TokensReader::Flag*>(reader)) return ParamResult::Success{Flag{kvs.contains(sig)}};
  if (const auto* simple = dynamic_cast<const TokensReader::Simple*>(reader)) {
    return makeReadCall(kvs, base, sig, *simple);
  }
  if (const auto* leftover = dynamic_cast<const TokensReader::Leftover*>(reader)) {
    return makeReadVarargsCall(sig, extras, *leftover);
  }
  throw platform::Failure(platform::kIllegalStateException,
                          "unsupported reader for " + sig.unMappedName().value_or("?"));
}

Result invoke0(const std::any& base, const MainData& main, const GroupedTokens& kvs, const Tokens& extras) {
  std::vector<ParamError> errors;
  std::vector<std::any> values;
  for (const ArgSig& sig : main.argSigs0) {
    ParamResult field = readField(base, sig, kvs, extras);
    if (const ParamResult::Failure* failure = field.failure()) {
      errors.insert(errors.end(), failure->errors.begin(), failure->errors.end());
    } else {
      values.push_back(field.success()->value);
    }
  }
  if (!errors.empty()) return Result(Result::Failure::InvalidArguments{std::move(errors)});
  return Result(Result::Success{(*main.invokeRaw)(base, std::move(values))});
}

}  // namespace

Result Invoker::construct(const ParserForClass& parser, const std::vector<std::string>& tokens, bool allowPositional,
                          bool allowRepeats, const NameMapper& nameMapper) {
  bool allowLeftover = false;
  for (const ArgSig& sig : parser.main.argSigs0) allowLeftover = allowLeftover || sig.reader->isLeftover();
  const Result grouped = TokenGrouping::groupArgs(tokens, parser.main.flattenedArgSigs(), allowPositional, allowRepeats,
                                                  allowLeftover, nameMapper);
  return grouped.flatMap([&](const std::any& grouping) {
    return invoke(parser.companion(), parser.main, std::any_cast<const TokenGrouping&>(grouping));
  });
}

Result Invoker::invoke(const std::any& base, const MainData& main, const TokenGrouping& grouping) {
  try {
    return invoke0(base, main, grouping.grouped, grouping.remaining);
  } catch (...) {
    return Result(Result::Failure::Exception{std::current_exception()});
  }
}

}  // namespace flagwise
