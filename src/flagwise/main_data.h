#pragma once
// A parse target: the signatures of one options record in field order and
// the function that builds the record from the parsed values.

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flagwise/arg_sig.h"

namespace flagwise {

/// Builds the record from the companion (`base`) and one value per signature, in order.
using InvokeRaw = std::shared_ptr<const std::function<std::any(const std::any& base, std::vector<std::any> values)>>;

class MainData {
 public:
  MainData(std::optional<std::string> mainName, std::string defaultName, std::vector<ArgSig> argSigs0,
           std::optional<std::string> doc, InvokeRaw invokeRaw);

  std::optional<std::string> mainName;
  std::string defaultName;
  std::vector<ArgSig> argSigs0;
  std::optional<std::string> doc;
  InvokeRaw invokeRaw;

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
