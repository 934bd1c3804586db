#pragma once
// vado::FilePath: any path value read from text, absolute (Path), climbing
// (RelPath) or staying below its base (SubPath).

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "vado/path.h"
#include "vado/rel_path.h"
#include "vado/sub_path.h"

namespace vado {

class FilePath {
 public:
  using Value = std::variant<Path, RelPath, SubPath>;

  explicit FilePath(Path path) : value_(std::move(path)) {}
  explicit FilePath(RelPath path) : value_(std::move(path)) {}
  explicit FilePath(SubPath path) : value_(std::move(path)) {}

  /// Absolute text gives a Path; relative text a SubPath when it has no steps
  /// up and a RelPath otherwise.
  static FilePath apply(std::string_view text);

  const Value& value() const { return value_; }
  std::string toString() const;

  /// The equality of the values held: a RelPath without steps up equals the
  /// SubPath of the same segments; a Path equals only a Path.
  friend bool operator==(const FilePath& a, const FilePath& b);
  std::size_t hashCode() const;

 private:
  Value value_;
};

}  // namespace vado
