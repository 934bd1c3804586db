#pragma once
// Maven repositories for the lookup tests: a temporary directory tree with
// POMs, metadata and checksum files, served over "file:" or by a loopback
// HTTP server, and a fetch function for each that records the URLs asked
// for. The "file:" fetch answers a directory with the HTML page the download
// cache renders for it; the HTTP server answers with a web server's index page.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dirizada/core/repository.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace dirizada::maven::maven_testing {

/// A POM of these coordinates, with `body` inside "project".
std::string pomText(const std::string& organization, const std::string& name, const std::string& version,
                    const std::string& body = "");

/// Reads files and lists directories through one transport, recording every URL.
class RecordingFetch {
 public:
  /// "file:" URLs read from disk; http URLs through the URL connections.
  core::Repository::CacheFetch fetch();
  std::vector<std::string> urls() const;
  std::vector<util::Artifact> artifacts() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<util::Artifact> artifacts_;
};

/// A directory tree served by a loopback HTTP server: files as they are,
/// directories as index pages, anything else 404.
class TreeServer {
 public:
  explicit TreeServer(std::filesystem::path root);
  std::string url() const { return server_.url(""); }

 private:
  testing_support::HttpReply answer(const testing_support::HttpRequest& request) const;

  std::filesystem::path root_;
  testing_support::HttpTestServer server_;
};

/// The HTML page a download cache renders for a local directory.
std::string directoryPage(const std::filesystem::path& directory);

}  // namespace dirizada::maven::maven_testing
