/*
 * Maps each level to its name and derives the hash from that name, so reordering the enumerators
 * changes neither.
 */
#include "ruvov/cli/commands/specification_level.h"

#include "platform/text.h"

namespace ruvov::cli::commands {

std::string_view toString(SpecificationLevel level) {
  switch (level) {
    case SpecificationLevel::MUST:
      return "MUST";
    case SpecificationLevel::SHOULD:
      return "SHOULD";
    case SpecificationLevel::IMPLEMENTATION:
      return "IMPLEMENTATION";
    case SpecificationLevel::EXPERIMENTAL:
      return "EXPERIMENTAL";
    case SpecificationLevel::RESTRICTED:
      return "RESTRICTED";
  }
  // Reached just for a number cast to the enum that matches no enumerator; the name is then empty.
  return {};
}

std::int32_t hashCode(SpecificationLevel level) { return platform::javaHashCode(toString(level)); }

}  // namespace ruvov::cli::commands
