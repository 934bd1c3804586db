#pragma once
// Finds the "a" start tags of an HTML page in one pass, as the HTML
// tokenizer splits the text: comments, doctypes and the contents of raw-text
// elements (script, style, textarea, title, …) hold no tags, a quoted
// attribute value may hold ">", and a "<plaintext>" ends all markup. Tree
// building is left out on purpose: the page comes from outside, and building
// the tree of a deeply nested page takes time quadratic in its depth.

#include <string_view>
#include <vector>

namespace dirizada::util {

/// The text of each "a" start tag, from its "<" to its ">", in page order.
/// A tag cut short by the end of the page is not one.
std::vector<std::string_view> anchorStartTags(std::string_view page);

}  // namespace dirizada::util
