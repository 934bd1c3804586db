#pragma once

#include <optional>
#include <string>

#include "vado/path_error.h"

namespace vado {

/// The message of the PathError `call` raises; none when it raises nothing.
template <typename Call>
std::optional<std::string> pathErrorOf(Call call) {
  try {
    call();
  } catch (const PathError& error) {
    return error.message();
  }
  return std::nullopt;
}

inline const std::string kOutsideRoot(AbsolutePathOutsideRoot::kMessage);

}  // namespace vado
