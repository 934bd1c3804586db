#pragma once
// The failures of the JVM cache: an id it cannot read, no index to look it
// up in, no match in the index, and unpacked archives that hold no single
// JVM home directory. Each carries its fields for callers that report them.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/cache/artifact_error.h"
#include "platform/failure.h"

namespace dirizada::jvm {

class JvmCacheException : public platform::Failure {
 protected:
  JvmCacheException(std::string_view typeName, std::string message) : platform::Failure(typeName, std::move(message)) {}
};

class MalformedJvmId final : public JvmCacheException {
 public:
  explicit MalformedJvmId(std::string id);
  const std::string& id() const { return id_; }

 private:
  std::string id_;
};

class NoIndexSpecified final : public JvmCacheException {
 public:
  NoIndexSpecified();
};

class JvmNotFoundInIndex final : public JvmCacheException {
 public:
  JvmNotFoundInIndex(std::string id, std::string reason);
  const std::string& id() const { return id_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string id_;
  std::string reason_;
};

/// An archive URL the cache will not take a JVM from: what it holds is run,
/// so it must come over https or from a local file.
class UnsafeJvmArchiveUrl final : public JvmCacheException {
 public:
  explicit UnsafeJvmArchiveUrl(std::string url);
  const std::string& url() const { return url_; }

 private:
  std::string url_;
};

/// An archive cache error as the failure of a JVM cache task: it has the
/// error's type word and text, and keeps the error.
class ArchiveFailure final : public platform::Failure {
 public:
  explicit ArchiveFailure(cache::ArtifactErrorPtr error)
      : platform::Failure(error->typeName(), error->message(), error->cause()), error_(std::move(error)) {}
  const cache::ArtifactErrorPtr& error() const { return error_; }

 private:
  cache::ArtifactErrorPtr error_;
};

/// The unpacked directory and the archive's URL, shared by the three archive-content failures.
class ArchiveContentException : public JvmCacheException {
 public:
  const std::filesystem::path& directory() const { return directory_; }
  const std::string& archiveUrl() const { return archiveUrl_; }

 protected:
  ArchiveContentException(std::string_view typeName, std::string message, std::filesystem::path directory,
                          std::string archiveUrl);

 private:
  std::filesystem::path directory_;
  std::string archiveUrl_;
};

class EmptyArchive final : public ArchiveContentException {
 public:
  EmptyArchive(std::filesystem::path directory, std::string archiveUrl);
};

class NoDirectoryFoundInArchive final : public ArchiveContentException {
 public:
  NoDirectoryFoundInArchive(std::filesystem::path directory, std::string archiveUrl);
};

class UnexpectedContentInArchive final : public ArchiveContentException {
 public:
  UnexpectedContentInArchive(std::filesystem::path directory, std::string archiveUrl, std::vector<std::string> names);
  const std::vector<std::string>& rootNames() const { return rootNames_; }

 private:
  std::vector<std::string> rootNames_;
};

}  // namespace dirizada::jvm
