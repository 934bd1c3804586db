#pragma once
// Texts ordered by UTF-16 code unit, the order in which the model sorts
// attribute and variant names.

#include <string_view>

#include "platform/text.h"

namespace dirizada::core {

struct TextOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return platform::compareUtf16(a, b) < 0; }
};

}  // namespace dirizada::core
