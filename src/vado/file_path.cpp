/*
 * The kind of path is decided once, when text is read, and the other operations dispatch on the
 * alternative held.
 */
#include "vado/file_path.h"

#include <type_traits>

#include "platform/fs_path.h"

namespace vado {
namespace {

// Only a relative path and a sub-path compare across kinds.
template <typename A, typename B>
bool valuesEqual(const A& a, const B& b) {
  constexpr bool relative = (std::is_same_v<A, RelPath> || std::is_same_v<A, SubPath>)&&(std::is_same_v<B, RelPath> ||
                                                                                         std::is_same_v<B, SubPath>);
  // The comparison is compiled only for pairs that have one; the other pairs are simply unequal.
  if constexpr (std::is_same_v<A, B> || relative) {
    return a == b;
  } else {
    return false;
  }
}

}  // namespace

FilePath FilePath::apply(std::string_view text) {
  // Where paths have drives, "/a" is not absolute to the platform, so it is tested for separately;
  // Path::apply() then adds the drive.
  if (Path::driveRelative(text) || platform::FsPath::parse(text).isAbsolute()) {
    return FilePath(Path::apply(text));
  }
  RelPath relative = RelPath::apply(text);
  // "a/b" becomes a SubPath, while "../a" has one step up and stays a RelPath.
  if (relative.ups() == 0) return FilePath(relative.asSubPath());
  return FilePath(std::move(relative));
}

std::string FilePath::toString() const {
  return std::visit([](const auto& path) -> std::string { return path.toString(); }, value_);
}

bool operator==(const FilePath& a, const FilePath& b) {
  return std::visit([](const auto& x, const auto& y) { return valuesEqual(x, y); }, a.value_, b.value_);
}

std::size_t FilePath::hashCode() const {
  return std::visit([](const auto& path) { return path.hashCode(); }, value_);
}

}  // namespace vado
