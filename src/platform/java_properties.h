#pragma once
// The key-value text format of JVM properties files: "key=value",
// "key: value" or "key value" per logical line, "#" and "!" comments,
// backslash line continuations and escapes (among them "\uXXXX").

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// The entries in the order their keys first appear; a later line with the
/// same key replaces the value. A malformed "\u" escape raises a Failure of
/// kIllegalArgumentException.
std::vector<std::pair<std::string, std::string>> parseJavaProperties(std::string_view text);
/// As above, adding to `keyComparisons` every comparison of two keys, so that
/// tests can check how the work grows with the number of keys.
std::vector<std::pair<std::string, std::string>> parseJavaProperties(std::string_view text,
                                                                     std::uint64_t& keyComparisons);

}  // namespace platform
