#pragma once
// The platform's file-system path: a parsed path text in the running
// system's syntax (POSIX, or Windows with its drive and network roots and
// "\" separators) with the behaviours the path library builds on (name
// elements, normalizing, resolving, making absolute, file URIs). It is a
// plain value; only the directory test inside toUri() asks the file system.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::string_view kInvalidPathException = "java.nio.file.InvalidPathException";

class FsPath {
 public:
  /// Collapses each run of separators into one and drops a trailing one (the
  /// root keeps its own: "/" stays "/", "C:\" stays "C:\"); on Windows "/"
  /// is read as "\". A NUL character raises an InvalidPathException.
  static FsPath parse(std::string_view text);

  /// The parsed form.
  const std::string& text() const { return text_; }
  bool isAbsolute() const { return absolute_; }
  /// The root: "/" for an absolute POSIX path; on Windows "C:\", "C:",
  /// "\" or "\\server\share\". None for a path without one.
  std::optional<FsPath> root() const;

  /// The count of components between separators, the root not counted: 0 for
  /// "/", and 1 for the empty path (its one empty name).
  int nameCount() const;
  /// One name element; an index outside 0..nameCount()-1 raises an
  /// IllegalArgumentException.
  std::string name(int index) const;
  std::vector<std::string> names() const;

  /// Drops "." elements, removes each element with a ".." directly after it,
  /// drops ".." right under a root and keeps the leading ".." of a path
  /// without one. "." and "a/.." give the empty path.
  FsPath normalize() const;
  /// The empty text gives this path, an absolute text its own path, a
  /// Windows root-relative one ("\x") this path's drive and it; any other
  /// text is appended after a separator.
  FsPath resolve(std::string_view other) const;
  /// This path resolved against the process's working directory ("user.dir").
  FsPath toAbsolute() const;
  /// "file://" and the absolute form ("/C:/..." on Windows) with every byte
  /// outside the URI path characters written as "%XX", then "/" when it names
  /// an existing directory.
  std::string toUri() const;
  bool operator==(const FsPath& other) const { return text_ == other.text_; }
  std::size_t hashCode() const;

 private:
  explicit FsPath(std::string text);
  std::string_view nameView(std::size_t index) const;

  std::string text_;
  std::size_t rootLength_ = 0;
  bool absolute_ = false;
  // Where each name element starts in text_, found once: name(i) and
  // nameCount() are asked in loops over long paths.
  std::vector<std::size_t> nameStarts_;
};

}  // namespace platform
