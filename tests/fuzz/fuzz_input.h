#pragma once
// What the fuzz targets share: the input as text or as a list of texts, and
// the one kind of failure a parser may raise for bad input. Any other
// exception escapes to libFuzzer, which reports it as a crash.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace brod::fuzz {

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// The input cut at each line feed: a command line, one argument a line.
inline std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

/// Runs `parse`, letting through only the failures it reports bad input with.
template <class Parse>
void refusalsAllowed(Parse&& parse) {
  try {
    parse();
  } catch (const platform::Failure&) {
  }
}

}  // namespace brod::fuzz
