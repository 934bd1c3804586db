#include "platform/fs_path.h"

#include <functional>

#include "platform/failure.h"
#include "platform/fs.h"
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
  return std::string_view("-_.!~*'():@&=+$,;/").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

FsPath::FsPath(std::string text) : text_(std::move(text)) {
  // The empty path has one empty name, the root none.
  if (text_.empty()) nameStarts_.push_back(0);
  for (std::size_t start = isAbsolute() ? 1 : 0; start < text_.size();) {
    nameStarts_.push_back(start);
    const std::size_t slash = text_.find('/', start);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
}

FsPath FsPath::parse(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) refuseNul(text);
  std::string parsed;
  parsed.reserve(text.size());
  for (char c : text) {
    if (c == '/' && !parsed.empty() && parsed.back() == '/') continue;
    parsed += c;
  }
  if (parsed.size() > 1 && parsed.back() == '/') parsed.pop_back();
  return FsPath(std::move(parsed));
}

std::optional<FsPath> FsPath::root() const {
  if (!isAbsolute()) return std::nullopt;
  return FsPath("/");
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
  const std::size_t start = nameStarts_[static_cast<std::size_t>(index)];
  const std::size_t end = index + 1 < nameCount() ? nameStarts_[static_cast<std::size_t>(index) + 1] - 1 : text_.size();
  return text_.substr(start, end - start);
}

FsPath FsPath::normalize() const {
  std::vector<std::string> kept;
  for (std::string& element : names()) {
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
        continue;
      }
      if (isAbsolute()) continue;
    }
    kept.push_back(std::move(element));
  }
  std::string text = isAbsolute() ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) text += '/';
    text += kept[i];
  }
  return FsPath(std::move(text));
}

FsPath FsPath::resolve(std::string_view other) const {
  FsPath parsed = parse(other);
  if (parsed.text_.empty()) return *this;
  if (parsed.isAbsolute() || text_.empty()) return parsed;
  return parse(text_ + "/" + parsed.text_);
}

FsPath FsPath::toAbsolute() const {
  if (isAbsolute()) return *this;
  return parse(Properties::process().getOr("user.dir", "")).resolve(text_);
}

std::string FsPath::toUri() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const FsPath absolute = toAbsolute();
  std::string uri = "file://";
  for (char c : absolute.text_) {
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
