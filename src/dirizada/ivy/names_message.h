#pragma once
// The shape of the "not found" messages of patterns: a prefix, then the
// names joined by ", ", each occurrence listed.

#include <string>
#include <string_view>
#include <vector>

namespace dirizada::ivy {

inline std::string namesMessage(std::string_view prefix, const std::vector<std::string>& names) {
  std::string message(prefix);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) message += ", ";
    message += names[i];
  }
  return message;
}

}  // namespace dirizada::ivy
