#pragma once
// The fetch function of the Ivy repository tests: files read from `file:`
// URLs, and for a URL ending in "/.links" the listing of its directory, one
// entry a line, subdirectories with a trailing "/", as the download cache
// answers it. A ".links" file present in the directory stands for the
// listing a server would give. Every artifact asked for is recorded.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dirizada/core/repository.h"
#include "platform/file_uri.h"
#include "platform/fs.h"

namespace dirizada::ivy::ivy_testing {

class FileFetch {
 public:
  core::Repository::CacheFetch function() const {
    return [log = log_](const util::Artifact& artifact) {
      {
        std::lock_guard lock(log->mutex);
        log->artifacts.push_back(artifact);
      }
      return util::EitherT<std::string, std::string>(
          util::Task<util::Either<std::string, std::string>>::delay([url = artifact.url] { return read(url); }));
    };
  }

  /// The artifacts asked for so far, in order.
  std::vector<util::Artifact> artifacts() const {
    std::lock_guard lock(log_->mutex);
    return log_->artifacts;
  }
  std::vector<std::string> urls() const {
    std::vector<std::string> urls;
    for (const auto& artifact : artifacts()) urls.push_back(artifact.url);
    return urls;
  }

 private:
  struct Log {
    std::mutex mutex;
    std::vector<util::Artifact> artifacts;
  };

  static util::Either<std::string, std::string> read(const std::string& url) {
    const std::filesystem::path path = platform::fsPathFromFileUri(url).text();
    if (auto text = platform::readFileIfExists(path)) return util::Right(std::move(*text));
    if (path.filename() == ".links" && std::filesystem::is_directory(path.parent_path())) {
      std::vector<std::string> entries;
      for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        entries.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
      }
      std::sort(entries.begin(), entries.end());
      std::string listing;
      for (const auto& entry : entries) listing += entry + "\n";
      return util::Right(std::move(listing));
    }
    return util::Left("not found: " + url);
  }

  std::shared_ptr<Log> log_ = std::make_shared<Log>();
};

}  // namespace dirizada::ivy::ivy_testing
