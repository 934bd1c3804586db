#pragma once
// What the path values share about their sequences of segments.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {
class FsPath;
}

namespace vado::segments {

/// The name elements of a platform path without the "." and empty ones.
std::vector<std::string> chunkify(const platform::FsPath& path);
/// Refuses a segment that is empty, ".", ".." or holds "/" or NUL: such a
/// segment would change the meaning of the path it is joined into.
void requireValid(const std::vector<std::string>& segments);
/// The count of segments first (fewer first), then the segments pairwise by
/// UTF-16 code unit; the first difference decides.
int compare(const std::vector<std::string>& a, const std::vector<std::string>& b);
std::size_t hash(const std::vector<std::string>& segments);
/// The segments joined with "/".
std::string join(const std::vector<std::string>& segments);

}  // namespace vado::segments
