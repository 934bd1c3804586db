#pragma once
// The shared codecs of plain configuration values: one JSON string, an array
// of strings, one boolean. Each is created once and shared by every thread.

#include <optional>
#include <string>
#include <vector>

#include "quenwick/jsonreader/json_value_codec.h"

namespace ruvov::cli::config {

/// Exactly one JSON string; null is refused (the null value is the absent text).
const quenwick::jsonreader::JsonValueCodec<std::optional<std::string>>& stringJsonCodec();
/// A JSON array of strings, or null for the default; the null value is the empty list.
const quenwick::jsonreader::JsonValueCodec<std::vector<std::string>>& stringListJsonCodec();
/// The literal true or false; the null value is false.
const quenwick::jsonreader::JsonValueCodec<bool>& booleanJsonCodec();

}  // namespace ruvov::cli::config
