/*
 * Both ways to a Path, reading text and joining onto an existing one, normalize first and end in
 * the private constructor, which refuses what isn't absolute. Steps above the root are checked
 * before normalizing, because normalizing removes the ".." elements that show them.
 */
#include "vado/path.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <variant>

#include "vado/file_path.h"
#include "vado/path_error.h"
#include "vado/rel_path.h"
#include "vado/segments.h"
#include "vado/sub_path.h"

namespace vado {
namespace {

// A cheap count rather than a walk: it refuses "/.." and "/a/../.." but lets
// "/../a" through, which normalizing then turns into "/a".
void requireEnoughNamesForUps(const platform::FsPath& path) {
  const std::vector<std::string> names = path.names();
  const auto ups = std::count(names.begin(), names.end(), "..");
  // The division rounds down: "/a/b/../.." has 2 of 4 and passes, "/a/../.." has 2 of 3 and fails
  // as 2 > 1. Relative text is counted too, so "../.." fails here and not in the constructor.
  if (ups > static_cast<long>(names.size()) / 2) throw AbsolutePathOutsideRoot();
}

}  // namespace

Path::Path(platform::FsPath wrapped) : wrapped_(std::move(wrapped)) {
  if (!wrapped_.isAbsolute() && !driveRelative(wrapped_.text())) {
    requirementFailed(wrapped_.text() + " is not an absolute path");
  }
}

Path Path::apply(std::string_view text) { return apply(platform::FsPath::parse(text)); }

Path Path::apply(const platform::FsPath& path) {
  // With the drive root "C:", the text "/a" is read as "C:/a".
  const platform::FsPath onDrive =
      driveRelative(path.text()) ? platform::FsPath::parse(driveRoot() + path.text()) : path;
  requireEnoughNamesForUps(onDrive);
  return Path(onDrive.normalize());
}

Path Path::apply(std::string_view text, const Path& base) {
  return std::visit(
      [&base](const auto& read) -> Path {
        // Absolute text stands for itself, and the base plays no part.
        if constexpr (std::is_same_v<std::decay_t<decltype(read)>, Path>) {
          return read;
        } else {
          return base / read;
        }
      },
      FilePath::apply(text).value());
}

const std::string& Path::driveRoot() {
  static const std::string value = [] {
    const std::optional<platform::FsPath> root = platform::FsPath::parse(".").toAbsolute().root();
    const std::string text = root ? root->text() : std::string();
    // A root such as "C:\" is cut to its first two characters, "C:".
    return text == "/" ? std::string() : text.substr(0, 2);
  }();
  return value;
}

bool Path::driveRelative(std::string_view text) {
  return !driveRoot().empty() && !text.empty() && (text.front() == '\\' || text.front() == '/');
}

Path Path::operator/(const RelPath& chunk) const { return join(chunk.ups(), chunk.segments()); }

Path Path::operator/(const SubPath& chunk) const { return join(0, chunk.segments()); }

// The whole text is built first and parsed once: resolving segment by
// segment would parse the growing path again for each one.
Path Path::join(int ups, const std::vector<std::string>& segments) const {
  // Normalizing would quietly drop the surplus: two steps up from "/a" would end at "/" instead of
  // failing.
  if (ups > segmentCount()) throw AbsolutePathOutsideRoot();
  std::string joined = wrapped_.text();
  for (int i = 0; i < ups; ++i) joined += "/..";
  for (const std::string& segment : segments) joined += "/" + segment;
  // One step up from "/a/b" and then "c" builds "/a/b/../c", which normalizes to "/a/c".
  return Path(platform::FsPath::parse(joined).normalize());
}

int PathOrdering::compare(const Path& a, const Path& b) const {
  return segments::compare(a.toNIO().names(), b.toNIO().names());
}

}  // namespace vado
