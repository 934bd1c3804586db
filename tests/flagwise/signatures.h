/*
 * Both signature builders go through ArgSig::create, so tests get names derived by the library's
 * own rules. Readers with an instance are shared, while the composite readers and the defaults are
 * made anew on each call. Signatures compare these by identity, so a test that needs equal
 * signatures has to reuse the same object.
 */
#pragma once
// Small signature builders shared by the argument library's tests.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flagwise/arg_sig.h"
#include "flagwise/tokens_reader.h"

namespace flagwise::flag_testing {

template <typename T>
DefaultFn defaultOf(T value) {
  return std::make_shared<const DefaultOf<T>>([value] { return value; });
}

inline ArgSig flagSig(std::string_view name, arg descriptor = {}) {
  return ArgSig::create(name, descriptor, nullptr, FlagRead::instance());
}

inline ArgSig valueSig(std::string_view name, ReaderPtr reader, arg descriptor = {}, DefaultFn defaultFn = nullptr) {
  return ArgSig::create(name, descriptor, std::move(defaultFn), std::move(reader));
}

inline ReaderPtr optionalInt() { return std::make_shared<const OptionRead<int>>(IntRead::instance()); }
inline ReaderPtr stringSeq() { return std::make_shared<const SeqRead<std::string>>(StringRead::instance()); }
inline ReaderPtr stringMap() {
  return std::make_shared<const MapRead<std::string, std::string>>(StringRead::instance(), StringRead::instance());
}
inline ReaderPtr stringLeftover() { return std::make_shared<const LeftoverRead<std::string>>(StringRead::instance()); }

inline FlatArgSigs flattened(const std::vector<ArgSig>& sigs) {
  FlatArgSigs flat;
  // The second half of the pair is the signature's own reader, the same object and not a copy.
  for (const ArgSig& sig : sigs) flat.emplace_back(sig, sig.reader);
  return flat;
}

}  // namespace flagwise::flag_testing
