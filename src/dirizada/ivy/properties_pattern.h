#pragma once
// PropertiesPattern: an Ivy pattern text as read, before its property
// references ("${name}" or "${name-default}") are resolved. `parse` reads
// the text; `substituteProperties` resolves the references and gives the
// Pattern the repositories fill.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dirizada/ivy/pattern.h"
#include "dirizada/util/either.h"

namespace dirizada::ivy {

class PropertiesPattern {
 public:
  class ChunkOrProperty;
  using Chunks = std::vector<ChunkOrProperty>;
  using Properties = std::map<std::string, std::string>;

  /// Optional parts and property defaults nest at most this deep.
  static constexpr int kMaxNesting = 64;

  class ChunkOrProperty {
   public:
    /// A run of ordinary characters.
    struct Const {
      std::string value;
      /// "Const(value)", with a URL password masked.
      std::string toString() const;
      bool operator==(const Const&) const = default;
    };
    /// "[name]".
    struct Var {
      std::string name;
      std::string toString() const { return "Var(" + name + ")"; }
      bool operator==(const Var&) const = default;
    };
    /// "(" content ")".
    struct Opt {
      Chunks content;
      std::string toString() const;
      bool operator==(const Opt& other) const;
    };
    /// "${" name "}", or "${" name "-" alternative "}".
    struct Prop {
      std::string name;
      std::optional<Chunks> alternative;
      /// "Prop(name, None)" or "Prop(name, Some(List(...)))".
      std::string toString() const;
      bool operator==(const Prop& other) const;
    };

    ChunkOrProperty(Const value) : value_(std::move(value)) {}  // NOLINT: each case is a chunk
    ChunkOrProperty(Var value) : value_(std::move(value)) {}    // NOLINT: each case is a chunk
    ChunkOrProperty(Opt value) : value_(std::move(value)) {}    // NOLINT: each case is a chunk
    ChunkOrProperty(Prop value) : value_(std::move(value)) {}   // NOLINT: each case is a chunk

    const Const* asConst() const { return std::get_if<Const>(&value_); }
    const Var* asVar() const { return std::get_if<Var>(&value_); }
    const Opt* asOpt() const { return std::get_if<Opt>(&value_); }
    const Prop* asProp() const { return std::get_if<Prop>(&value_); }

    std::string toString() const;
    bool operator==(const ChunkOrProperty&) const = default;

   private:
    std::variant<Const, Var, Opt, Prop> value_;
  };

  explicit PropertiesPattern(Chunks chunks) : chunks_(std::move(chunks)) {}

  /// The pattern of the whole text, or an error naming the position ("l:c")
  /// where reading stopped: an unmatched or malformed construct, or nesting
  /// deeper than kMaxNesting. The error quotes nothing but one reserved
  /// character, so a password in the text never shows.
  static util::Either<std::string, PropertiesPattern> parse(std::string_view text);

  const Chunks& chunks() const { return chunks_; }

  /// The Pattern with every reference resolved: a property of `properties`
  /// by its value, else by its default; otherwise
  /// "Property(ies) not found: " and every name without one.
  util::Either<std::string, Pattern> substituteProperties(const Properties& properties) const;

  /// "PropertiesPattern(List(...))".
  std::string toString() const;
  bool operator==(const PropertiesPattern&) const = default;

 private:
  Chunks chunks_;
};

}  // namespace dirizada::ivy
