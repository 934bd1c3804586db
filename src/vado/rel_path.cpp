/*
 * Turns relative text into a count of steps up plus validated segments, and back into text.
 * RelPath::apply normalizes and splits the text and hands both parts to the constructor, which
 * refuses bad values, so the other methods can rely on a non-negative count and valid segments.
 * Joining, hashing and comparing segments is left to the helpers shared with SubPath.
 */
#include "vado/rel_path.h"

#include <algorithm>

#include "platform/fs_path.h"
#include "vado/path.h"
#include "vado/path_error.h"
#include "vado/segments.h"

namespace vado {
namespace {

std::string textOf(const std::vector<std::string>& segments, int ups) {
  // The constructor calls toString for its error message while ups_ is negative; without the clamp
  // the cast would ask for an enormous vector.
  std::vector<std::string> parts(static_cast<std::size_t>(std::max(ups, 0)), "..");
  parts.insert(parts.end(), segments.begin(), segments.end());
  return segments::join(parts);
}

}  // namespace

RelPath::RelPath(std::vector<std::string> segments, int ups) : segments_(std::move(segments)), ups_(ups) {
  if (ups_ < 0) {
    requirementFailed("ups must be non-negative, but it is " + std::to_string(ups_) + " in " + toString());
  }
  segments::requireValid(segments_);
}

RelPath RelPath::apply(std::string_view text) {
  const platform::FsPath parsed = platform::FsPath::parse(text);
  if (parsed.isAbsolute() || Path::driveRelative(text)) {
    requirementFailed(parsed.text() + " is not a relative path");
  }
  // After normalizing, ".." can only stand at the front.
  std::vector<std::string> names = segments::chunkify(parsed.normalize());
  const auto firstName = std::find_if(names.begin(), names.end(), [](const std::string& name) { return name != ".."; });
  // For "../../a" the names are "..", ".." and "a", so ups is 2 and "a" remains.
  const int ups = static_cast<int>(firstName - names.begin());
  names.erase(names.begin(), firstName);
  return RelPath(std::move(names), ups);
}

std::string RelPath::toString() const { return textOf(segments_, ups_); }

SubPath RelPath::asSubPath() const {
  if (ups_ != 0) {
    requirementFailed("ups must be zero, but it is " + std::to_string(ups_) + " in " + toString());
  }
  return SubPath(segments_);
}

// Adding ups_ last leaves the hash equal to SubPath's when it is 0, as the mixed equality below
// requires.
std::size_t RelPath::hashCode() const { return segments::hash(segments_) + static_cast<std::size_t>(ups_); }

bool operator==(const RelPath& rel, const SubPath& sub) { return rel.ups() == 0 && rel.segments() == sub.segments(); }

int RelPathOrdering::compare(const RelPath& a, const RelPath& b) const {
  if (a.ups() != b.ups()) return a.ups() < b.ups() ? -1 : 1;
  return segments::compare(a.segments(), b.segments());
}

const RelPath& up() {
  static const RelPath value{{}, 1};
  return value;
}

const RelPath& rel() {
  static const RelPath value{{}, 0};
  return value;
}

}  // namespace vado
