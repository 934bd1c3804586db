#pragma once
// The value reader of path-valued command-line options.

#include <memory>
#include <string>

#include "flagwise/tokens_reader.h"
#include "vado/path.h"

namespace brod::api {

class PathTokensReader final : public flagwise::SimpleOf<vado::Path> {
 public:
  static const std::shared_ptr<const PathTokensReader>& instance();
  std::string shortName() const override { return "path"; }
  /// The last token as an absolute path: an absolute text as it is, any other
  /// text joined onto the workspace root. A text the path library refuses
  /// raises its failure, which the invoker reports against the option.
  flagwise::Outcome<vado::Path> read(const flagwise::Tokens& tokens) const override;
};

}  // namespace brod::api
