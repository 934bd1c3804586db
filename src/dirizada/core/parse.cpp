#include "dirizada/core/parse.h"

#include <array>
#include <string>
#include <string_view>

namespace dirizada::core {
namespace {

// The line terminators an end anchor may stand before: CR LF first, so the
// pair is taken whole.
constexpr std::array<std::string_view, 6> kLineTerminators{"\r\n", "\n", "\r", "\u0085", "\u2028", "\u2029"};

std::string_view withoutFinalLineTerminator(std::string_view text) {
  for (std::string_view terminator : kLineTerminators) {
    if (text.ends_with(terminator)) return text.substr(0, text.size() - terminator.size());
  }
  return text;
}

}  // namespace

std::optional<std::pair<Configuration, Configuration>> Parse::withFallbackConfig(const Configuration& configuration) {
  const std::string_view text = withoutFinalLineTerminator(configuration.value());
  const std::size_t open = text.find('(');
  if (open == std::string_view::npos || !text.ends_with(')')) return std::nullopt;
  const std::size_t close = text.size() - 1;
  // Exactly one "(" and one ")", the ")" last: then neither part holds one.
  if (text.find('(', open + 1) != std::string_view::npos || text.find(')') != close) return std::nullopt;
  return std::pair(Configuration(std::string(text.substr(0, open))),
                   Configuration(std::string(text.substr(open + 1, close - open - 1))));
}

}  // namespace dirizada::core
