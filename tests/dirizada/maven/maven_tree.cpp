/*
 * Builds POM texts and directory pages for tests, and offers a directory tree through two
 * transports. RecordingFetch notes each requested artifact, then picks a disk read or an HTTP read
 * by the URL's prefix; TreeServer maps a request target onto a path under its root. Both sides
 * render directories with directoryPage and read files with readWhole, so a lookup gets the same
 * content either way. A failed read becomes a Left text in the fetch and a 404 reply in the
 * server.
 */
#include "maven_tree.h"

#include <algorithm>

#include "platform/file_uri.h"
#include "platform/http.h"
#include "support/temp_dir.h"

namespace dirizada::maven::maven_testing {

namespace fs = std::filesystem;
using Text = util::EitherT<std::string, std::string>;

// The arguments go in without XML escaping: body relies on this to add elements, so a coordinate
// holding "<" or "&" would break the document.
std::string pomText(const std::string& organization, const std::string& name, const std::string& version,
                    const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<project><modelVersion>4.0.0</modelVersion><groupId>" + organization +
         "</groupId><artifactId>" + name + "</artifactId><version>" + version + "</version>" + body + "</project>\n";
}

// Directory iteration has no fixed order, so the names are sorted to keep the page stable.
// Directories get their "/" before the sort: a directory 1.0 and a file b.pom give "1.0/", then
// "b.pom".
std::string directoryPage(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  std::string page = "<!DOCTYPE html>\n<html>\n<head></head>\n<body>\n<ul>\n";
  for (const auto& name : names) page += "<li><a href=\"" + name + "\">" + name + "</a></li>\n";
  return page + "</ul>\n</body>\n</html>\n";
}

namespace {

Text readFileUrl(const std::string& url) {
  const fs::path path = platform::fsPathFromFileUri(url).text();
  std::error_code error;
  // The error_code overloads make a missing path return false, so it ends as a Left instead of an
  // exception.
  if (fs::is_directory(path, error)) return Text::point(directoryPage(path));
  if (!fs::is_regular_file(path, error)) return Text::fromEither(util::Left("not found: " + path.string()));
  return Text::point(testing_support::readWhole(path));
}

Text readHttpUrl(const std::string& url) {
  std::unique_ptr<platform::UrlConnection> connection = platform::openHttpConnection(url);
  const int status = connection->responseCode();
  if (status != 200) return Text::fromEither(util::Left("not found: " + url + " (" + std::to_string(status) + ")"));
  std::string body;
  char buffer[8192];
  for (std::ptrdiff_t n; (n = connection->inputStream().read(buffer, sizeof buffer)) > 0;) body.append(buffer, n);
  return Text::point(std::move(body));
}

}  // namespace

// The returned function captures this, so the RecordingFetch must outlive it. The URL is recorded
// before the read, so failed fetches are listed too, and the lock is released before any I/O.
core::Repository::CacheFetch RecordingFetch::fetch() {
  return [this](const util::Artifact& artifact) {
    {
      std::lock_guard lock(mutex_);
      artifacts_.push_back(artifact);
    }
    return artifact.url.starts_with("file:") ? readFileUrl(artifact.url) : readHttpUrl(artifact.url);
  };
}

std::vector<std::string> RecordingFetch::urls() const {
  std::vector<std::string> urls;
  // The copy from artifacts() is already taken under the lock; locking mutex_ here as well would
  // deadlock, since it is not recursive.
  for (const util::Artifact& artifact : artifacts()) urls.push_back(artifact.url);
  return urls;
}

std::vector<util::Artifact> RecordingFetch::artifacts() const {
  std::lock_guard lock(mutex_);
  return artifacts_;
}

void RecordingFetch::clear() {
  std::lock_guard lock(mutex_);
  artifacts_.clear();
}

TreeServer::TreeServer(fs::path root)
    : root_(std::move(root)),
      server_([this](const testing_support::HttpRequest& request) { return answer(request); }) {}

testing_support::HttpReply TreeServer::answer(const testing_support::HttpRequest& request) const {
  // relative_path() drops the leading "/"; appending an absolute path would replace root_
  // altogether.
  const fs::path path = root_ / fs::path(request.target).relative_path();
  std::error_code error;
  // A directory asked for without the final "/" fails both checks and gets the 404.
  if (request.target.ends_with('/') && fs::is_directory(path, error)) {
    return testing_support::HttpReply::ok(directoryPage(path));
  }
  if (fs::is_regular_file(path, error)) return testing_support::HttpReply::ok(testing_support::readWhole(path));
  return testing_support::HttpReply::withStatus(404).withBody("<html><body>Not Found</body></html>");
}

}  // namespace dirizada::maven::maven_testing
