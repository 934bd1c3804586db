#pragma once
// A parse target: the signatures of one options record in field order, and
// what grouping and help texts derive from them. Building the record is the
// typed part of the parser (ParserForClass).

#include <optional>
#include <string>
#include <vector>

#include "flagwise/arg_sig.h"

namespace flagwise {

class MainData {
 public:
  MainData(std::optional<std::string> mainName, std::string defaultName, std::vector<ArgSig> argSigs0,
           std::optional<std::string> doc);

  std::optional<std::string> mainName;
  std::string defaultName;
  std::vector<ArgSig> argSigs0;
  std::optional<std::string> doc;

  /// Every signature's flattened pairs, in field order; what grouping works on.
  const FlatArgSigs& flattenedArgSigs() const { return flattenedArgSigs_; }
  /// The flattened signatures that are neither hidden nor constant; what help shows.
  const std::vector<ArgSig>& renderedArgSigs() const { return renderedArgSigs_; }

  /// None when mainName is given; else nameMapper of defaultName.
  std::optional<std::string> mappedName(const NameMapper& nameMapper) const;
  /// mainName, else mappedName, else defaultName.
  std::string name(const NameMapper& nameMapper) const;

  bool operator==(const MainData& other) const;

 private:
  FlatArgSigs flattenedArgSigs_;
  std::vector<ArgSig> renderedArgSigs_;
};

}  // namespace flagwise
