#pragma once
// Invocation, the second parse stage: every field's value is read from its
// grouped tokens or taken from its default, all field failures are
// collected, and only when every field has a value is the record returned.
// A field is read as its member's type: the reader it is declared with
// picks, at compile time, how it is read (flag, value option, leftover).

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "flagwise/arg_sig.h"
#include "flagwise/flag.h"
#include "flagwise/main_data.h"
#include "flagwise/result.h"
#include "flagwise/token_grouping.h"
#include "flagwise/tokens_reader.h"

namespace flagwise {

/// Reads one field of a Record from the grouping into the record, or adds
/// why the field has no value to `errors`.
template <typename Record>
using RecordField = std::function<void(Record& record, const TokenGrouping& grouping, std::vector<ParamError>& errors)>;

struct Invoker {
  /// Groups `tokens` and, when that succeeds, invokes; a grouping failure
  /// comes back unchanged and nothing is read.
  template <typename Record>
  static Result<Record> construct(const MainData& main, const std::vector<RecordField<Record>>& fields,
                                  const std::vector<std::string>& tokens, bool allowPositional, bool allowRepeats,
                                  const NameMapper& nameMapper) {
    return TokenGrouping::groupArgs(tokens, main.flattenedArgSigs(), allowPositional, allowRepeats,
                                    allowsLeftover(main), nameMapper)
        .flatMap([&](const TokenGrouping& grouping) { return invoke(fields, grouping); });
  }

  /// Reads every field, in order, into a default-built record. Anything
  /// raised outside a field's guard becomes Failure::Exception.
  template <typename Record>
  static Result<Record> invoke(const std::vector<RecordField<Record>>& fields, const TokenGrouping& grouping) {
    try {
      Record record;
      std::vector<ParamError> errors;
      for (const RecordField<Record>& field : fields) field(record, grouping, errors);
      if (!errors.empty()) return Failure(Failure::InvalidArguments{std::move(errors)});
      return typename Result<Record>::Success{std::move(record)};
    } catch (...) {
      return Failure(Failure::Exception{std::current_exception()});
    }
  }

  /// The field `member` read with `reader` (see readField), stored in `record`.
  template <typename Record, typename T, typename Reader>
  static void readInto(Record& record, T Record::*member, const ArgSig& sig, const Reader& reader,
                       const DefaultOf<T>& fallback, const TokenGrouping& grouping, std::vector<ParamError>& errors) {
    const ParamResult<T> field = readField(sig, reader, fallback, grouping);
    if (const auto* failure = field.failure()) {
      errors.insert(errors.end(), failure->errors.begin(), failure->errors.end());
    } else {
      record.*member = field.success()->value;
    }
  }

  /// A flag is set exactly when it was given; its default plays no part.
  static ParamResult<Flag> readField(const ArgSig& sig, const FlagRead& reader, const DefaultOf<Flag>& fallback,
                                     const TokenGrouping& grouping);

  /// A value option reads the tokens given for it; when there are none, the
  /// empty list if its reader allows that, else it takes its default.
  template <typename T>
  static ParamResult<T> readField(const ArgSig& sig, const SimpleOf<T>& reader, const DefaultOf<T>& fallback,
                                  const TokenGrouping& grouping) {
    const auto found = grouping.grouped.find(sig);
    if (found == grouping.grouped.end() && !reader.allowEmpty()) {
      return tryEither<T>([&] { return typename ParamResult<T>::Success{fallback()}; },
                          [&](std::exception_ptr e) {
                            return ParamError{ParamError::DefaultFailed{sig, e}};
                          });
    }
    return readTokens<T>(sig, found == grouping.grouped.end() ? Tokens{} : found->second, reader);
  }

  /// The leftover field reads every remaining token, none too; its default is never used.
  template <typename T>
  static ParamResult<Leftover<T>> readField(const ArgSig& sig, const LeftoverRead<T>& reader,
                                            const DefaultOf<Leftover<T>>&, const TokenGrouping& grouping) {
    return readTokens<Leftover<T>>(sig, grouping.remaining, reader);
  }

 private:
  /// Whether some signature takes the tokens no other one took.
  static bool allowsLeftover(const MainData& main);

  // Runs a reading or a default under a guard; `onRaise` builds the field's
  // error from what was raised, outside the guard.
  template <typename T, typename Compute, typename OnRaise>
  static ParamResult<T> tryEither(Compute&& compute, OnRaise&& onRaise) {
    std::exception_ptr raised;
    try {
      return compute();
    } catch (...) {
      raised = std::current_exception();
    }
    return typename ParamResult<T>::Failure{{onRaise(raised)}};
  }

  template <typename T, typename Reader>
  static ParamResult<T> readTokens(const ArgSig& sig, const Tokens& tokens, const Reader& reader) {
    return tryEither<T>(
        [&]() -> ParamResult<T> {
          Outcome<T> read = reader.read(tokens);
          if (!read.isSuccess()) {
            return typename ParamResult<T>::Failure{{ParamError{ParamError::Failed{sig, tokens, read.error()}}}};
          }
          return typename ParamResult<T>::Success{std::move(read).takeValue()};
        },
        [&](std::exception_ptr e) {
          return ParamError{ParamError::Exception{sig, tokens, e}};
        });
  }
};

}  // namespace flagwise
