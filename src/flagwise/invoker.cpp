/*
 * Holds the parts of Invoker that need no template: reading a flag and looking for a leftover
 * reader.
 */
#include "flagwise/invoker.h"

namespace flagwise {

ParamResult<Flag> Invoker::readField(const ArgSig& sig, const FlagRead&, const DefaultOf<Flag>&,
                                     const TokenGrouping& grouping) {
  // Only the signature's presence counts; tokens grouped under it are not looked at.
  return ParamResult<Flag>::Success{Flag{grouping.grouped.contains(sig)}};
}

bool Invoker::allowsLeftover(const MainData& main) {
  for (const ArgSig& sig : main.argSigs0) {
    if (sig.reader->isLeftover()) return true;
  }
  return false;
}

}  // namespace flagwise
