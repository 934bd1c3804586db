#pragma once
// The attributes of one HTML start tag, read as the HTML tokenizer reads
// them: names lower-cased, the first of two attributes of one name kept,
// character references in values decoded (named ones as the standard lists
// them, numeric ones with its replacements), NUL and ill-formed UTF-8 read
// as U+FFFD, line breaks as "\n".

#include <optional>
#include <string>
#include <string_view>

namespace dirizada::util {

/// The value of the attribute `name` (lower-case ASCII) of `tag`, a start
/// tag from its "<" to its ">"; none when the tag has no such attribute.
std::optional<std::string> startTagAttribute(std::string_view tag, std::string_view name);

}  // namespace dirizada::util
