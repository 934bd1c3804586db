/*
 * Serves "file:" URLs through the UrlConnection interface. A connection checks its URL and derives
 * the path while it is constructed, so a refused URL fails before any file is opened. The file
 * system is then asked afresh for each header or time, and the body is opened on demand: a regular
 * file is streamed from disk, a directory becomes a text listing held in memory. The open body is
 * kept and handed out again until disconnect() drops it.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/failure.h"
#include "platform/file_uri.h"
#include "platform/fs.h"
#include "platform/http.h"
#include "platform/text.h"

namespace platform {
namespace {

// Hands out a string's bytes in order. position_ never passes bytes_.size(), so the subtraction in
// available() cannot wrap.
class StringInputStream : public InputStream {
 public:
  explicit StringInputStream(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t available() override { return bytes_.size() - position_; }
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    // The end is tested before size is looked at, so an empty string gives -1 on its very first
    // read.
    if (position_ == bytes_.size()) return -1;
    const std::size_t count = std::min(size, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

// The file a "file:" URL names, refusing one whose escapes hide separators
// or dot segments: a name of the URL would lead elsewhere than it shows.
std::string checkedPath(const std::string& url) {
  if (fileUriHidesPathStructure(url)) {
    throw Failure(kIllegalArgumentException,
                  "URL " + url + " hides a path separator or a \".\" or \"..\" element in escapes");
  }
  return fsPathFromFileUri(url).text();
}

// A "file:" URL read from the file system itself; it has no status and no
// request headers, and opens the file on the first read.
class FileConnection : public UrlConnection {
 public:
  // path_ is computed from url_, so url_ must stay declared ahead of it: members are initialised
  // in declaration order.
  explicit FileConnection(std::string url) : url_(std::move(url)), path_(checkedPath(url_)) {}

  const std::string& url() const override { return url_; }
  bool isHttp() const override { return false; }
  void setRequestMethod(std::string_view) override {}
  void setRequestProperty(std::string_view, std::string_view) override {}
  int responseCode() override { return -1; }

  std::optional<std::string> headerField(std::string_view name) override {
    if (!equalsIgnoringAsciiCase(name, "content-length")) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_regular_file(fsPath(), error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(fsPath(), error);
    // A file removed after the check above ends as an absent header, not as an exception.
    if (error) return std::nullopt;
    return std::to_string(size);
  }

  std::int64_t lastModified() override { return modifiedMillis(path_); }

  // The returned reference is valid until disconnect(); the next call after that opens the file
  // again.
  InputStream& inputStream() override {
    if (!body_) body_ = open();
    return *body_;
  }

  void disconnect() override { body_.reset(); }

 private:
  std::unique_ptr<InputStream> open() {
    std::error_code error;
    // The error is not examined: a path that cannot be inspected counts as no directory, and
    // openFileInput then supplies the reason.
    if (std::filesystem::is_directory(fsPath(), error)) return std::make_unique<StringInputStream>(listing());
    std::string reason;
    std::unique_ptr<InputStream> file = openFileInput(path_, reason);
    if (!file) throw Failure(kFileNotFoundException, path_ + " (" + reason + ")");
    return file;
  }

  std::filesystem::path fsPath() const { return std::filesystem::path(path_); }

  std::string listing() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fsPath(), error)) {
      names.push_back(entry.path().filename().string());
    }
    if (error) throw Failure(kFileNotFoundException, path_ + " (" + error.message() + ")");
    // directory_iterator promises no order, so the names are sorted by bytes: "b" and "a" give
    // "a\nb\n".
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    return text;
  }

  std::string url_;
  std::string path_;
  std::unique_ptr<InputStream> body_;
};

}  // namespace

std::unique_ptr<UrlConnection> openFileConnection(std::string_view url) {
  return std::make_unique<FileConnection>(std::string(url));
}

}  // namespace platform
