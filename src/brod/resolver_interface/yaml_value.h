#pragma once
// The value tree of a YAML document as the launcher's settings code sees it.
// Scalars arrive already resolved by the YAML 1.2 core schema and carry the
// text form of the value they stand for (the integer 0x1F as "31", the float
// 17 as "17.0"), so the settings code never needs the YAML library itself.
// These values cross the resolver module's interface, so they are plain
// values defined in this header alone.

#include <string>
#include <vector>

namespace brod::resolver_interface {

struct YamlEntry;

struct YamlNode {
  enum class Kind { Null, String, Integer, Boolean, Float, Sequence, Mapping };

  Kind kind = Kind::Null;
  /// The scalar's text form; empty for null, sequences and mappings.
  std::string text;
  std::vector<YamlNode> items;     // sequence elements, in order
  std::vector<YamlEntry> entries;  // mapping entries, in document order

  /// The value of the entry whose key is the string `key`, or null when absent.
  const YamlNode* find(const std::string& key) const;
  /// A readable text of any node: scalars as their text, sequences as
  /// "[a, b]", mappings as "{k=v, k2=v2}", null as "null".
  std::string toString() const;
};

struct YamlEntry {
  YamlNode key;
  YamlNode value;
};

/// The outcome of reading one YAML text: the root (null for an empty
/// document), or an error. Grammar errors (text the YAML library refuses)
/// are told apart because the launcher reports them in a layout of their
/// own; Other covers documents refused after parsing (too large, several).
struct YamlReadResult {
  enum class Error { None, Grammar, Other };

  Error error = Error::None;
  /// The YAML library's description of the error, position included.
  std::string errorText;
  YamlNode root;
};

inline const YamlNode* YamlNode::find(const std::string& key) const {
  for (const YamlEntry& entry : entries) {
    if (entry.key.kind == Kind::String && entry.key.text == key) return &entry.value;
  }
  return nullptr;
}

inline std::string YamlNode::toString() const {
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

}  // namespace brod::resolver_interface
