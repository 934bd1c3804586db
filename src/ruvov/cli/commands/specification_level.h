#pragma once
// How firmly a setting of the shared configuration file is part of the
// command-line tool's contract. Values have no order.

#include <cstdint>
#include <string_view>

namespace ruvov::cli::commands {

enum class SpecificationLevel { MUST, SHOULD, IMPLEMENTATION, EXPERIMENTAL, RESTRICTED };

/// The value's name ("MUST", ...).
std::string_view toString(SpecificationLevel level);
/// The string hash of the value's name.
std::int32_t hashCode(SpecificationLevel level);

}  // namespace ruvov::cli::commands
