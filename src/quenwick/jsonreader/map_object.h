#pragma once
// Reading one JSON object into a map, as every map codec does: a JSON null
// gives the default, a later duplicate member replaces the earlier one, and
// an object may hold at most 1024 members (duplicates counted).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "quenwick/jsonreader/json_reader.h"

namespace quenwick::jsonreader {

inline constexpr int kMaxMapInserts = 1024;
inline constexpr std::string_view kTooManyMapInserts = "too many map inserts";

/// `readValue(reader)` reads each member's value.
template <class V, class ReadValue>
std::map<std::string, V> readMapObject(JsonReader& reader, std::map<std::string, V> defaultValue,
                                       ReadValue&& readValue) {
  if (!reader.isNextToken('{')) return reader.readNullOrTokenError(std::move(defaultValue), '{');
  if (reader.isNextToken('}')) return defaultValue;
  reader.rollbackToken();
  std::map<std::string, V> members;
  int count = 0;
  do {
    std::string name = reader.readKeyAsString();
    members.insert_or_assign(std::move(name), readValue(reader));
    if (++count > kMaxMapInserts) reader.decodeError(kTooManyMapInserts);
  } while (reader.isNextToken(','));
  if (!reader.isCurrentToken('}')) reader.objectEndOrCommaError();
  return members;
}

}  // namespace quenwick::jsonreader
