#pragma once
// ArtifactError: every way in which getting one file into the cache can fail,
// as one of thirteen kinds. Download and cache operations hand these back as
// values (shared, immutable); each is also a throwable Failure whose message
// is its description, so code outside the cache can wrap or rethrow it.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/util/artifact.h"
#include "platform/failure.h"

namespace dirizada::cache {

class ArtifactError : public platform::Failure {
 public:
  enum class Kind {
    DownloadError,
    NotFound,
    Forbidden,
    Unauthorized,
    ChecksumNotFound,
    ChecksumFormatError,
    WrongChecksum,
    WrongLength,
    ChecksumErrors,
    FileTooOldOrNotFound,
    ForbiddenChangingArtifact,
    MissingOtherArtifactCheck,
    RetryableServerError,
  };

  Kind kind() const { return kind_; }
  /// The kind's fixed type word ("not found").
  const std::string& type() const { return type_; }
  /// The detail text of this instance.
  const std::string& detail() const { return detail_; }
  /// type() + ": " + detail(), the text reports show.
  const std::string& description() const { return *Failure::message(); }

 protected:
  ArtifactError(Kind kind, std::string type, std::string detail, std::exception_ptr cause = nullptr);

 private:
  Kind kind_;
  std::string type_;
  std::string detail_;
};

// URLs in detail texts show a user-info password as "****".

/// The shared, immutable form in which errors travel as values.
using ArtifactErrorPtr = std::shared_ptr<const ArtifactError>;

/// The error as a value of its own kind, or null when it is of another kind.
template <class K>
std::shared_ptr<const K> asKind(const ArtifactErrorPtr& error) {
  return std::dynamic_pointer_cast<const K>(error);
}

class DownloadError final : public ArtifactError {
 public:
  explicit DownloadError(std::string reason, std::exception_ptr cause = nullptr);
  const std::string& reason() const { return detail(); }
};

class NotFound final : public ArtifactError {
 public:
  explicit NotFound(std::string file, std::optional<bool> permanent = std::nullopt, std::exception_ptr cause = nullptr);
  const std::string& file() const { return detail(); }
  /// True when the server said 404 or a remembered error says so; none when unknown.
  std::optional<bool> permanent() const { return permanent_; }

 private:
  std::optional<bool> permanent_;
};

class Forbidden final : public ArtifactError {
 public:
  explicit Forbidden(std::string url);
  const std::string& url() const { return detail(); }
};

class Unauthorized final : public ArtifactError {
 public:
  Unauthorized(std::string url, std::optional<std::string> realm);
  const std::string& url() const { return url_; }
  const std::optional<std::string>& realm() const { return realm_; }

 private:
  std::string url_;
  std::optional<std::string> realm_;
};

/// The two kinds that tell only which checksum of which file could not be used.
class ChecksumFileError : public ArtifactError {
 public:
  const std::string& sumType() const { return sumType_; }
  const std::string& file() const { return detail(); }

 protected:
  ChecksumFileError(Kind kind, std::string type, std::string sumType, std::string file);

 private:
  std::string sumType_;
};

class ChecksumNotFound final : public ChecksumFileError {
 public:
  ChecksumNotFound(std::string sumType, std::string file);
};

class ChecksumFormatError final : public ChecksumFileError {
 public:
  ChecksumFormatError(std::string sumType, std::string file);
};

class WrongChecksum final : public ArtifactError {
 public:
  WrongChecksum(std::string sumType, std::string got, std::string expected, std::string file, std::string sumFile);
  const std::string& sumType() const { return sumType_; }
  const std::string& got() const { return got_; }
  const std::string& expected() const { return expected_; }
  const std::string& file() const { return file_; }
  const std::string& sumFile() const { return sumFile_; }

 private:
  std::string sumType_;
  std::string got_;
  std::string expected_;
  std::string file_;
  std::string sumFile_;
};

class WrongLength final : public ArtifactError {
 public:
  WrongLength(std::int64_t got, std::int64_t expected, std::string file);
  std::int64_t got() const { return got_; }
  std::int64_t expected() const { return expected_; }
  const std::string& file() const { return file_; }

 private:
  std::int64_t got_;
  std::int64_t expected_;
  std::string file_;
};

class ChecksumErrors final : public ArtifactError {
 public:
  /// (checksum type, text) pairs, one per configured checksum type.
  using Errors = std::vector<std::pair<std::string, std::string>>;
  explicit ChecksumErrors(Errors errors);
  const Errors& errors() const { return errors_; }

 private:
  Errors errors_;
};

class FileTooOldOrNotFound final : public ArtifactError {
 public:
  explicit FileTooOldOrNotFound(std::string file);
  const std::string& file() const { return detail(); }
};

class ForbiddenChangingArtifact final : public ArtifactError {
 public:
  explicit ForbiddenChangingArtifact(std::string url);
  const std::string& url() const { return detail(); }
};

class MissingOtherArtifactCheck final : public ArtifactError {
 public:
  /// `artifact` is the one asked for, `other` the one to be checked first.
  MissingOtherArtifactCheck(util::Artifact artifact, util::Artifact other);
  const util::Artifact& artifact() const { return artifact_; }
  const util::Artifact& other() const { return other_; }

 private:
  util::Artifact artifact_;
  util::Artifact other_;
};

class RetryableServerError final : public ArtifactError {
 public:
  RetryableServerError(std::string url, std::int32_t code);
  const std::string& url() const { return url_; }
  std::int32_t code() const { return code_; }

 private:
  std::string url_;
  std::int32_t code_;
};

}  // namespace dirizada::cache
