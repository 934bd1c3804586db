/*
 * Builds the message and stored fields of each cache error kind. A concrete constructor passes its
 * kind, a fixed type word and a detail text down to ArtifactError, which joins them as "type:
 * detail" for Failure. Kinds whose detail is a single value read it back through `detail()`; those
 * that mix several values into the text also keep them as separate members.
 */
#include "dirizada/cache/artifact_error.h"

#include "dirizada/util/secret_mask.h"

namespace dirizada::cache {
namespace {

// All kinds share this one type name in Failure; `kind()` or `asKind` tells them apart.
constexpr std::string_view kTypeName = "dirizada.cache.ArtifactError";

// The pairs ("MD5", "missing") and ("SHA-1", "bad") give "MD5: missing, SHA-1: bad"; an empty list
// gives an empty text.
std::string joinErrors(const ChecksumErrors::Errors& errors) {
  std::string text;
  for (const auto& [sumType, message] : errors) {
    if (!text.empty()) text += ", ";
    text += sumType + ": " + message;
  }
  return text;
}

}  // namespace

// The base is initialised first and only copies `type` and `detail` into the message, so both are
// still intact when the members take them over by move.
ArtifactError::ArtifactError(Kind kind, std::string type, std::string detail, std::exception_ptr cause)
    : Failure(kTypeName, type + ": " + detail, cause),
      kind_(kind),
      type_(std::move(type)),
      detail_(std::move(detail)) {}

DownloadError::DownloadError(std::string reason, std::exception_ptr cause)
    : ArtifactError(Kind::DownloadError, "download error", std::move(reason), cause) {}

// The masked text is what gets stored, so `file()` returns it with the password hidden too.
NotFound::NotFound(std::string file, std::optional<bool> permanent, std::exception_ptr cause)
    : ArtifactError(Kind::NotFound, "not found", util::maskUrlUserInfo(file), cause), permanent_(permanent) {}

Forbidden::Forbidden(std::string url) : ArtifactError(Kind::Forbidden, "forbidden", util::maskUrlUserInfo(url)) {}

// The detail is built before `url` and `realm` are moved into the members. It shows the masked
// URL, followed by the realm in parentheses when there is one, whereas `url()` returns the URL as
// it was given.
Unauthorized::Unauthorized(std::string url, std::optional<std::string> realm)
    : ArtifactError(Kind::Unauthorized, "unauthorized",
                    util::maskUrlUserInfo(url) + (realm ? " (" + *realm + ")" : "")),
      url_(std::move(url)),
      realm_(std::move(realm)) {}

// `file` becomes the detail text and is not stored a second time; `file()` reads it from there.
ChecksumFileError::ChecksumFileError(Kind kind, std::string type, std::string sumType, std::string file)
    : ArtifactError(kind, std::move(type), std::move(file)), sumType_(std::move(sumType)) {}

ChecksumNotFound::ChecksumNotFound(std::string sumType, std::string file)
    : ChecksumFileError(Kind::ChecksumNotFound, "checksum not found", std::move(sumType), std::move(file)) {}

ChecksumFormatError::ChecksumFormatError(std::string sumType, std::string file)
    : ChecksumFileError(Kind::ChecksumFormatError, "checksum format error", std::move(sumType), std::move(file)) {}

// The detail reads like "a.jar (expected MD5 12 in a.jar.md5, got 34)". The parameters are all
// strings and `got` comes before `expected`, so swapped arguments would compile and report the
// reverse.
WrongChecksum::WrongChecksum(std::string sumType, std::string got, std::string expected, std::string file,
                             std::string sumFile)
    : ArtifactError(Kind::WrongChecksum, "wrong checksum",
                    file + " (expected " + sumType + " " + expected + " in " + sumFile + ", got " + got + ")"),
      sumType_(std::move(sumType)),
      got_(std::move(got)),
      expected_(std::move(expected)),
      file_(std::move(file)),
      sumFile_(std::move(sumFile)) {}

WrongLength::WrongLength(std::int64_t got, std::int64_t expected, std::string file)
    : ArtifactError(Kind::WrongLength, "wrong length",
                    file + " (expected " + std::to_string(expected) + " B, got " + std::to_string(got) + " B)"),
      got_(got),
      expected_(expected),
      file_(std::move(file)) {}

// `joinErrors` reads the list while the base is being initialised, before the list is moved into
// `errors_`.
ChecksumErrors::ChecksumErrors(Errors errors)
    : ArtifactError(Kind::ChecksumErrors, "checksum errors", joinErrors(errors)), errors_(std::move(errors)) {}

FileTooOldOrNotFound::FileTooOldOrNotFound(std::string file)
    : ArtifactError(Kind::FileTooOldOrNotFound, "file in cache not found or too old", std::move(file)) {}

// As with Forbidden, `url()` returns the masked form, because only the detail text is kept.
ForbiddenChangingArtifact::ForbiddenChangingArtifact(std::string url)
    : ArtifactError(Kind::ForbiddenChangingArtifact, "changing artifact found", util::maskUrlUserInfo(url)) {}

MissingOtherArtifactCheck::MissingOtherArtifactCheck(util::Artifact artifact, util::Artifact other)
    : ArtifactError(Kind::MissingOtherArtifactCheck, "missing check for other artifact",
                    other.url + " needs to be checked before trying to use " + artifact.url),
      artifact_(std::move(artifact)),
      other_(std::move(other)) {}

// Code 503 adds " (HTTP 503)" to the masked URL in the detail, while `url()` keeps the URL as
// given.
RetryableServerError::RetryableServerError(std::string url, std::int32_t code)
    : ArtifactError(Kind::RetryableServerError, "retryable server error",
                    util::maskUrlUserInfo(url) + " (HTTP " + std::to_string(code) + ")"),
      url_(std::move(url)),
      code_(code) {}

}  // namespace dirizada::cache
