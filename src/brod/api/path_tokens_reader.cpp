/*
 * Turns an option's tokens into a path through one shared reader, which holds no state of its own.
 */
#include "brod/api/path_tokens_reader.h"

#include "brod/api/build_ctx.h"

namespace brod::api {

const std::shared_ptr<const PathTokensReader>& PathTokensReader::instance() {
  static const auto reader = std::make_shared<const PathTokensReader>();
  return reader;
}

flagwise::Outcome<vado::Path> PathTokensReader::read(const flagwise::Tokens& tokens) const {
  // Earlier tokens are ignored: of "a" and "b" only "b" is read.
  return flagwise::Outcome<vado::Path>::success(vado::Path::apply(tokens.back(), BuildCtx::workspaceRoot()));
}

}  // namespace brod::api
