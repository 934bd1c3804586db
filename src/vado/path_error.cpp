/*
 * Fills in the type names and messages of path errors, prefixing a failed check's detail.
 */
#include "vado/path_error.h"

namespace vado {

AbsolutePathOutsideRoot::AbsolutePathOutsideRoot() : PathError(kTypeName, std::string(kMessage)) {}

void requirementFailed(std::string_view detail) {
  throw PathError(platform::kIllegalArgumentException, "requirement failed: " + std::string(detail));
}

}  // namespace vado
