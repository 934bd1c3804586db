/*
 * Filters, checks, orders, hashes and joins the segment lists on which the path values are built.
 * The filter drops only empty and "." names, so ".." passes through it and is refused by
 * requireValid unless the caller has removed it first. Joining checks nothing and writes the
 * entries as they are.
 */
#include "vado/segments.h"

#include <functional>

#include "platform/fs_path.h"
#include "platform/hash.h"
#include "platform/text.h"
#include "vado/path_error.h"

namespace vado::segments {

std::vector<std::string> chunkify(const platform::FsPath& path) {
  std::vector<std::string> result;
  for (std::string& name : path.names()) {
    if (!name.empty() && name != ".") result.push_back(std::move(name));
  }
  return result;
}

void requireValid(const std::vector<std::string>& segments) {
  for (const std::string& segment : segments) {
    // Tested first, so that the message below, which quotes the segment, cannot carry a NUL.
    if (segment.find('\0') != std::string::npos) {
      requirementFailed("a path segment holds a NUL character");
    }
    if (segment.empty() || segment == "." || segment == ".." || segment.find('/') != std::string::npos) {
      requirementFailed("\"" + segment + "\" is not a valid path segment");
    }
  }
}

int compare(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // The list {"z"} comes before {"a", "b"}: names are looked at only when the counts agree.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (int order = platform::compareUtf16(a[i], b[i]); order != 0) return order;
  }
  return 0;
}

std::size_t hash(const std::vector<std::string>& segments) {
  std::size_t result = segments.size();
  for (const std::string& segment : segments) {
    result = platform::hashCombine(result, std::hash<std::string>{}(segment));
  }
  return result;
}

std::string join(const std::vector<std::string>& segments) {
  std::string text;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) text += '/';
    text += segments[i];
  }
  return text;
}

}  // namespace vado::segments
