#pragma once
// vado::RelPath: a relative path of some ".." steps up followed by segments.
// A RelPath with no steps up equals the SubPath of the same segments.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vado/sub_path.h"

namespace vado {

class RelPath {
 public:
  /// Refuses a negative `ups` and a segment that is empty, ".", ".." or holds
  /// "/" or NUL.
  RelPath(std::vector<std::string> segments, int ups);

  /// Reads relative text: normalized, with its leading ".." counted as steps
  /// up. Absolute text raises the "is not a relative path" PathError.
  static RelPath apply(std::string_view text);

  const std::vector<std::string>& segments() const { return segments_; }
  int ups() const { return ups_; }
  /// ".." for each step up, then the segments, joined with "/".
  std::string toString() const;
  /// The sub-path of the same segments; raises a PathError when ups() is not 0.
  SubPath asSubPath() const;

  bool operator==(const RelPath&) const = default;
  std::size_t hashCode() const;

 private:
  std::vector<std::string> segments_;
  int ups_;
};

/// Equal when the segments are equal and the relative path has no steps up.
bool operator==(const RelPath& rel, const SubPath& sub);

/// Orders relative paths by steps up, then count of segments, then segment by
/// segment in UTF-16 code-unit order.
struct RelPathOrdering {
  /// Negative, zero or positive as `a` comes before, with or after `b`.
  int compare(const RelPath& a, const RelPath& b) const;
  bool operator()(const RelPath& a, const RelPath& b) const { return compare(a, b) < 0; }
};
inline constexpr RelPathOrdering relPathOrdering{};

/// "..": one step up and no segments.
const RelPath& up();
/// The relative path with no steps and no segments.
const RelPath& rel();

}  // namespace vado
