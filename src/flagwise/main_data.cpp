/*
 * Flattens the field signatures once, during construction, into the lists that grouping and help
 * share, and resolves the target's name on demand. Changing argSigs0 afterwards does not refresh
 * those lists.
 */
#include "flagwise/main_data.h"

namespace flagwise {

MainData::MainData(std::optional<std::string> mainName, std::string defaultName, std::vector<ArgSig> argSigs0,
                   std::optional<std::string> doc)
    : mainName(std::move(mainName)),
      defaultName(std::move(defaultName)),
      argSigs0(std::move(argSigs0)),
      doc(std::move(doc)) {
  // The parameter of the same name has already been moved from, so the loop must go through
  // this->.
  for (const ArgSig& sig : this->argSigs0) {
    for (auto& pair : ArgSig::flatten(sig)) {
      // This copy has to come before the move below, which empties the pair.
      if (!pair.first.hidden && !pair.second->isConstant()) renderedArgSigs_.push_back(pair.first);
      flattenedArgSigs_.push_back(std::move(pair));
    }
  }
}

std::optional<std::string> MainData::mappedName(const NameMapper& nameMapper) const {
  if (mainName) return std::nullopt;
  return nameMapper(defaultName);
}

std::string MainData::name(const NameMapper& nameMapper) const {
  if (mainName) return *mainName;
  return mappedName(nameMapper).value_or(defaultName);
}

bool MainData::operator==(const MainData& other) const {
  // The derived lists are left out of the comparison.
  return mainName == other.mainName && defaultName == other.defaultName && argSigs0 == other.argSigs0 &&
         doc == other.doc;
}

}  // namespace flagwise
