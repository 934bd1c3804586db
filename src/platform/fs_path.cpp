/*
 * Keeps a path as one parsed text plus the offset of each name in it, so the methods slice that
 * text instead of splitting it again. Outside text enters through parse(), which refuses NULs and
 * leaves the spelling to the system's syntax functions; the private constructor expects that
 * parsed form and only measures it. resolve() joins two texts and parses the result again,
 * toAbsolute() builds on resolve(), and toUri() on toAbsolute().
 */
#include "platform/fs_path.h"

#include <algorithm>
#include <functional>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/fs_path_syntax.h"
#include "platform/properties.h"

namespace platform {
namespace {

// A NUL cannot be passed to the OS; the message shows it as "\0" so the text
// stays printable.
[[noreturn]] void refuseNul(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\0') {
      shown += "\\0";
    } else {
      shown += c;
    }
  }
  throw Failure(kInvalidPathException, "Nul character not allowed: " + shown);
}

bool isUriPathByte(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // "%" is not in the set, so a literal percent sign in a name is written as "%25".
  return std::string_view("-_.!~*'():@&=+$,;/").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

// Each initialiser reads the member before it, so text_, rootLength_ and absolute_ must stay
// declared in this order.
FsPath::FsPath(std::string text)
    : text_(std::move(text)),
      rootLength_(path_syntax::rootLength(text_)),
      absolute_(rootLength_ > 0 && path_syntax::isAbsoluteRoot(std::string_view(text_).substr(0, rootLength_))) {
  // The empty path has one empty name, a root none.
  if (text_.empty()) nameStarts_.push_back(0);
  const std::string_view names = std::string_view(text_).substr(rootLength_);
  nameStarts_.reserve(static_cast<std::size_t>(std::count(names.begin(), names.end(), path_syntax::separator())) + 1);
  // "/a/bc" has a root of 1 and gives the starts 1 and 3; for "/" the loop never runs.
  for (std::size_t start = rootLength_; start < text_.size();) {
    nameStarts_.push_back(start);
    const std::size_t separator = text_.find(path_syntax::separator(), start);
    if (separator == std::string::npos) break;
    start = separator + 1;
  }
}

FsPath FsPath::parse(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) refuseNul(text);
  return FsPath(path_syntax::parse(text));
}

std::optional<FsPath> FsPath::root() const {
  if (rootLength_ == 0) return std::nullopt;
  return FsPath(text_.substr(0, rootLength_));
}

std::vector<std::string> FsPath::names() const {
  std::vector<std::string> result;
  result.reserve(nameStarts_.size());
  for (int i = 0; i < nameCount(); ++i) result.push_back(name(i));
  return result;
}

int FsPath::nameCount() const { return static_cast<int>(nameStarts_.size()); }

std::string FsPath::name(int index) const {
  if (index < 0 || index >= nameCount()) throw Failure(kIllegalArgumentException, std::nullopt);
  return std::string(nameView(static_cast<std::size_t>(index)));
}

std::string_view FsPath::nameView(std::size_t index) const {
  const std::size_t start = nameStarts_[index];
  // A name ends one byte before the next start, where the separator stands: in "/a/bc" the first
  // name runs from 1 to 3 - 1 = 2.
  const std::size_t end = index + 1 < nameStarts_.size() ? nameStarts_[index + 1] - 1 : text_.size();
  return std::string_view(text_).substr(start, end - start);
}

FsPath FsPath::normalize() const {
  // The views point into text_, which stays unchanged until the result is joined.
  std::vector<std::string_view> kept;
  kept.reserve(nameStarts_.size());
  bool changed = false;
  for (std::size_t i = 0; i < nameStarts_.size(); ++i) {
    const std::string_view element = nameView(i);
    if (element.empty() || element == ".") {
      changed = true;
      continue;
    }
    if (element == "..") {
      // A kept ".." cannot be cancelled by the next one. "a/../../b" drops "a" with the first
      // "..", keeps the second and gives "../b"; "/a/../../b" drops both and gives "/b".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
        changed = true;
        continue;
      }
      if (rootLength_ > 0) {
        changed = true;
        continue;
      }
    }
    kept.push_back(element);
  }
  // Nothing dropped: the names joined again are this very text.
  if (!changed) return *this;
  std::string text = text_.substr(0, rootLength_);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) text += path_syntax::separator();
    text += kept[i];
  }
  return FsPath(std::move(text));
}

FsPath FsPath::resolve(std::string_view other) const {
  FsPath parsed = parse(other);
  if (parsed.text_.empty()) return *this;
  // With an empty base the other text must stand alone, as a separator put before "x" would make
  // it the absolute "/x".
  if (parsed.isAbsolute() || text_.empty()) return parsed;
  if (parsed.rootLength_ > 0) {
    // "\x" goes on this path's drive; a drive-relative "D:x" stands alone.
    const bool onOurDrive = parsed.rootLength_ == 1 && rootLength_ >= 2 && text_[1] == ':';
    return onOurDrive ? parse(text_.substr(0, 2) + parsed.text_) : parsed;
  }
  // Parsing again removes the doubled separator when this path is a root: "/" and "b" join as
  // "//b" and become "/b".
  return parse(text_ + path_syntax::separator() + parsed.text_);
}

FsPath FsPath::toAbsolute() const {
  if (isAbsolute()) return *this;
  // Without "user.dir" the base is the empty path, and the result stays relative.
  return parse(Properties::process().getOr("user.dir", "")).resolve(text_);
}

std::string FsPath::toUri() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const FsPath absolute = toAbsolute();
  std::string uri = "file://";
  for (char c : path_syntax::uriPath(absolute.text_)) {
    // Unsigned, so that bytes from 0x80 up give a valid index into kHex; a space (0x20) becomes
    // "%20".
    const auto byte = static_cast<unsigned char>(c);
    if (isUriPathByte(byte)) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0x0F];
    }
  }
  if (uri.back() != '/' && isDirectory(absolute.text_)) uri += '/';
  return uri;
}

std::size_t FsPath::hashCode() const { return std::hash<std::string>{}(text_); }

}  // namespace platform
