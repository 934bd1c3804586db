/*
 * Looks up mapping entries by string key and renders a node tree as text, such as {a=[1, 2]}.
 */
#include "brod/launcher/yaml_value.h"

namespace brod::launcher {

// The first match wins, and a key of another kind is passed over even if its text is equal. The
// pointer leads into `entries`, so changing them can invalidate it.
const YamlNode* YamlNode::find(const std::string& key) const {
  for (const YamlEntry& entry : entries) {
    if (entry.key.kind == Kind::String && entry.key.text == key) return &entry.value;
  }
  return nullptr;
}

std::string YamlNode::toString() const {
  switch (kind) {
    case Kind::Null:
      return "null";
    case Kind::Sequence: {
      std::string out = "[";
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += items[i].toString();
      }
      return out + "]";
    }
    case Kind::Mapping: {
      std::string out = "{";
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ", ";
        out += entries[i].key.toString() + "=" + entries[i].value.toString();
      }
      return out + "}";
    }
    default:
      return text;
  }
}

}  // namespace brod::launcher
