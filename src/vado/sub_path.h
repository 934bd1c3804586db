#pragma once
// vado::SubPath: a relative path that never leaves the path it is joined onto.

#include <cstddef>
#include <string>
#include <vector>

namespace vado {

class SubPath {
 public:
  /// Refuses a segment that is empty, ".", ".." or holds "/" or NUL.
  explicit SubPath(std::vector<std::string> segments);

  const std::vector<std::string>& segments() const { return segments_; }
  /// The segments joined with "/"; the empty text for no segments.
  std::string toString() const;

  bool operator==(const SubPath&) const = default;
  /// Equal to the hash of a RelPath with the same segments and no steps up.
  std::size_t hashCode() const;

 private:
  std::vector<std::string> segments_;
};

/// Orders sub-paths by their count of segments, then segment by segment in
/// UTF-16 code-unit order.
struct SubPathOrdering {
  /// Negative, zero or positive as `a` comes before, with or after `b`.
  int compare(const SubPath& a, const SubPath& b) const;
  bool operator()(const SubPath& a, const SubPath& b) const { return compare(a, b) < 0; }
};
inline constexpr SubPathOrdering subPathOrdering{};

/// The sub-path with no segments.
const SubPath& sub();

}  // namespace vado
