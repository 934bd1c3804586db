#pragma once
// vado::Path: an absolute, normalized file-system path. Every absolute path
// the launcher handles (workspace root, home directory, option values) is one
// of these. A Path is never equal to a relative path or sub-path.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs_path.h"

namespace vado {

class RelPath;
class SubPath;

class Path {
 public:
  /// The path of an absolute text, normalized. Raises AbsolutePathOutsideRoot
  /// when more than half of its name elements are "..", and the "is not an
  /// absolute path" PathError for relative text (the empty text included).
  static Path apply(std::string_view text);
  /// The same checks for a platform path.
  static Path apply(const platform::FsPath& path);
  /// An absolute text as above; any other text read as a relative path or
  /// sub-path and joined onto `base`.
  static Path apply(std::string_view text, const Path& base);

  /// The drive prefix of the working directory's root ("C:" style); empty on
  /// POSIX systems. Computed once.
  static const std::string& driveRoot();
  /// Whether `text` starts at the drive root without naming the drive
  /// (a leading "/" or "\" where the drive root is not empty).
  static bool driveRelative(std::string_view text);

  const platform::FsPath& toNIO() const { return wrapped_; }
  const std::string& toString() const { return wrapped_.text(); }
  /// The "file:" URI, with a final "/" when the path names an existing directory.
  std::string toURI() const { return wrapped_.toUri(); }
  /// The number of name elements; 0 for the root.
  int segmentCount() const { return wrapped_.nameCount(); }
  /// One name element; an index outside 0..segmentCount()-1 raises an
  /// IllegalArgumentException.
  std::string getSegment(int index) const { return wrapped_.name(index); }

  /// Steps up `ups` times, then appends the segments one by one. Raises
  /// AbsolutePathOutsideRoot when there are more steps than segments here.
  Path operator/(const RelPath& chunk) const;
  Path operator/(const SubPath& chunk) const;

  bool operator==(const Path&) const = default;
  std::size_t hashCode() const { return wrapped_.hashCode(); }

 private:
  explicit Path(platform::FsPath wrapped);
  Path join(int ups, const std::vector<std::string>& segments) const;

  platform::FsPath wrapped_;
};

/// Orders paths by their count of segments, then segment by segment in
/// UTF-16 code-unit order: "/b" comes before "/a/b", and "/a/b" before "/a/c".
struct PathOrdering {
  /// Negative, zero or positive as `a` comes before, with or after `b`.
  int compare(const Path& a, const Path& b) const;
  bool operator()(const Path& a, const Path& b) const { return compare(a, b) < 0; }
};
inline constexpr PathOrdering pathOrdering{};

}  // namespace vado
