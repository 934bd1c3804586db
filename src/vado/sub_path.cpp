/*
 * Checks segments once on construction and leaves text, hash and order to the shared segment
 * helpers.
 */
#include "vado/sub_path.h"

#include "vado/segments.h"

namespace vado {

SubPath::SubPath(std::vector<std::string> segments) : segments_(std::move(segments)) {
  segments::requireValid(segments_);
}

std::string SubPath::toString() const { return segments::join(segments_); }

std::size_t SubPath::hashCode() const { return segments::hash(segments_); }

int SubPathOrdering::compare(const SubPath& a, const SubPath& b) const {
  return segments::compare(a.segments(), b.segments());
}

const SubPath& sub() {
  // Built on the first call and then shared, so the returned reference outlives the call.
  static const SubPath value{{}};
  return value;
}

}  // namespace vado
