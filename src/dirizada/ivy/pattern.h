#pragma once
// Pattern: an Ivy path pattern with its properties resolved, a sequence of
// constant texts, variables ("[name]") and optional parts ("(...)"). A
// repository fills the variables to build the URL of a descriptor, an
// artifact or a directory listing; an optional part whose variables lack a
// value drops out whole. Patterns are immutable values; copies share one
// chunk list.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dirizada/util/either.h"
#include "platform/once.h"

namespace dirizada::ivy {

class Pattern {
 public:
  class Chunk;
  using Chunks = std::vector<Chunk>;
  /// Variable name to value; lookups are exact and case-sensitive.
  using Variables = std::map<std::string, std::string>;

  class Chunk {
   public:
    struct Const {
      std::string value;

      std::string string() const { return value; }
      /// "Const(value)", with a URL password masked.
      std::string toString() const;
      std::int32_t hashCode() const;
      bool operator==(const Const&) const = default;
    };
    struct Var {
      std::string name;

      /// "[name]".
      std::string string() const { return "[" + name + "]"; }
      /// "Var(name)".
      std::string toString() const { return "Var(" + name + ")"; }
      std::int32_t hashCode() const;
      bool operator==(const Var&) const = default;
    };
    struct Opt {
      Chunks content;

      /// "(" + the content in pattern syntax + ")".
      std::string string() const;
      /// "Opt(List(...))".
      std::string toString() const;
      std::int32_t hashCode() const;
      bool operator==(const Opt& other) const;
    };

    Chunk(Const value) : value_(std::move(value)) {}  // NOLINT: each case is a chunk
    Chunk(Var value) : value_(std::move(value)) {}    // NOLINT: each case is a chunk
    Chunk(Opt value) : value_(std::move(value)) {}    // NOLINT: each case is a chunk

    /// The case, or null when the chunk is of another kind.
    const Const* asConst() const { return std::get_if<Const>(&value_); }
    const Var* asVar() const { return std::get_if<Var>(&value_); }
    const Opt* asOpt() const { return std::get_if<Opt>(&value_); }

    /// The chunk in pattern syntax, nothing escaped.
    std::string string() const;
    std::string toString() const;
    std::int32_t hashCode() const;
    bool operator==(const Chunk&) const = default;

   private:
    std::variant<Const, Var, Opt> value_;
  };

  explicit Pattern(Chunks chunks);

  /// The default Ivy layout,
  /// "[organisation]/[module]/(ruvov_[ruvovVersion]/)(sbt_[sbtVersion]/)[revision]/[type]s/[artifact](-[classifier]).[ext]".
  static const Pattern& defaultPattern();

  const Chunks& chunks() const { return data_->chunks; }

  /// The pattern in pattern syntax: every chunk's `string`, unseparated. It
  /// holds any URL user-info as written: mask it before showing it.
  std::string string() const;
  /// "Pattern(List(...))", with a URL password in the leading text masked.
  std::string toString() const;

  /// The finished path or URL, or "Variables not found: " and the names
  /// missing outside optional parts. A value that could leave the base (".",
  /// "..", a path separator, NUL or a control character, also written as a
  /// "%XX" escape) is refused; "orgPath" alone may hold "/" between segments.
  util::Either<std::string, std::string> substituteVariables(const Variables& variables) const;
  /// Every variable called `name`, also inside optional parts, replaced by
  /// the chunks of `replacement`.
  Pattern substitute(std::string_view name, const Chunks& replacement) const;
  /// `substitute` of "defaultPattern" by the default layout.
  Pattern substituteDefault() const;

  /// The concatenated values of the leading constant chunks (computed once).
  const std::string& constStart() const;
  bool startsWith(std::string_view prefix) const;
  /// The leading constants merged into one, `prefix` removed from its front
  /// when it begins with it.
  Pattern stripPrefix(std::string_view prefix) const;
  /// A new constant chunk of `prefix` in front, not merged with the next one.
  Pattern addPrefix(std::string prefix) const;
  /// The chunk in front (the `+:` of the pattern algebra).
  Pattern prepend(Chunk chunk) const;

  std::int32_t hashCode() const;
  bool operator==(const Pattern& other) const;

 private:
  struct Data {
    Chunks chunks;
    mutable platform::OnceFlag constStartOnce;
    mutable std::string constStart;
  };

  std::shared_ptr<const Data> data_;
};

}  // namespace dirizada::ivy
