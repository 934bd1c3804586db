/*
 * Checks the text, kind, cause and password masking of the cache's error classes. Errors are
 * handled through shared pointers to the common base, and asKind recovers the concrete class when
 * its fields are needed. The description is built from the type word and the detail, and what()
 * puts the base class name in front of it, so a change to either part shows up in all three.
 */
#include "dirizada/cache/artifact_error.h"

#include <gtest/gtest.h>

#include <memory>

namespace dirizada::cache {
namespace {

struct Case {
  // Label for the failure trace only; it takes no part in the comparison.
  const char* name;
  // Held by base pointer so that one table can mix all the classes and the calls go through the
  // common interface.
  std::shared_ptr<const ArtifactError> error;
  const char* description;
};

TEST(ArtifactError, DescriptionIsTypeWordAndDetail) {
  // Mind the argument order where two values look alike: WrongChecksum and WrongLength take the
  // actual value before the expected one, so WrongLength(10, 12, "F") reads "expected 12 B, got 10
  // B". MissingOtherArtifactCheck takes the requested artifact first, although its text names the
  // other one first.
  const Case cases[] = {
      {"download", std::make_shared<DownloadError>("Caught oops"), "download error: Caught oops"},
      {"notFound", std::make_shared<NotFound>("https://h/a.jar", true), "not found: https://h/a.jar"},
      {"forbidden", std::make_shared<Forbidden>("U"), "forbidden: U"},
      {"unauthorizedNoRealm", std::make_shared<Unauthorized>("U", std::nullopt), "unauthorized: U"},
      {"unauthorizedRealm", std::make_shared<Unauthorized>("U", "R"), "unauthorized: U (R)"},
      {"checksumNotFound", std::make_shared<ChecksumNotFound>("SHA-1", "/c/f"), "checksum not found: /c/f"},
      {"checksumFormat", std::make_shared<ChecksumFormatError>("SHA-1", "/c/f.sha1"),
       "checksum format error: /c/f.sha1"},
      {"wrongChecksum", std::make_shared<WrongChecksum>("SHA-1", "a1", "b2", "/c/f", "/c/f.sha1"),
       "wrong checksum: /c/f (expected SHA-1 b2 in /c/f.sha1, got a1)"},
      {"wrongLength", std::make_shared<WrongLength>(10, 12, "F"), "wrong length: F (expected 12 B, got 10 B)"},
      {"checksumErrors", std::make_shared<ChecksumErrors>(ChecksumErrors::Errors{{"SHA-1", "A"}, {"MD5", "B"}}),
       "checksum errors: SHA-1: A, MD5: B"},
      {"checksumErrorsEmpty", std::make_shared<ChecksumErrors>(ChecksumErrors::Errors{}), "checksum errors: "},
      {"tooOld", std::make_shared<FileTooOldOrNotFound>("/c/f"), "file in cache not found or too old: /c/f"},
      {"changing", std::make_shared<ForbiddenChangingArtifact>("U"), "changing artifact found: U"},
      {"missingCheck",
       std::make_shared<MissingOtherArtifactCheck>(util::Artifact::apply("https://h/asked"),
                                                   util::Artifact::apply("https://h/other")),
       "missing check for other artifact: https://h/other needs to be checked before trying to use https://h/asked"},
      {"retryable", std::make_shared<RetryableServerError>("U", 503), "retryable server error: U (HTTP 503)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error->description(), c.description);
    // Ties the three accessors together: an empty detail, as with no checksum errors, still leaves
    // the colon and the blank after the type word.
    EXPECT_EQ(c.error->type() + ": " + c.error->detail(), c.description);
    EXPECT_STREQ(c.error->what(), ("dirizada.cache.ArtifactError: " + std::string(c.description)).c_str());
  }
}

// The kind decides the cast: asking for a class of another kind gives null instead of a wrongly
// typed pointer, so the result must be tested before use unless the kind is already known.
TEST(ArtifactError, KindsAreToldApartAndKeepTheirFields) {
  const ArtifactErrorPtr notFound = std::make_shared<NotFound>("U", true);
  ASSERT_EQ(notFound->kind(), ArtifactError::Kind::NotFound);
  EXPECT_EQ(asKind<NotFound>(notFound)->permanent(), true);
  EXPECT_EQ(asKind<Forbidden>(notFound), nullptr);

  const ArtifactErrorPtr retryable = std::make_shared<RetryableServerError>("U", 502);
  EXPECT_EQ(asKind<RetryableServerError>(retryable)->code(), 502);
}

TEST(ArtifactError, CarriesItsCause) {
  const auto cause = std::make_exception_ptr(platform::ioFailure("connection reset"));
  const DownloadError error("Caught java.io.IOException", cause);
  // Exception pointers are equal when they refer to the same exception object, so this shows the
  // cause is passed on, not rebuilt from its message.
  EXPECT_EQ(error.cause(), cause);
  // Without a cause the pointer is null, which callers must check before rethrowing it.
  EXPECT_EQ(NotFound("U").cause(), nullptr);
}

// Masking keeps the user name and puts four stars for the password whatever its length: both
// "secret" and "p" become "****". The rest of the URL stays readable in the message.
TEST(ArtifactError, UrlPasswordsAreMasked) {
  EXPECT_EQ(Forbidden("https://user:secret@h/a").description(), "forbidden: https://user:****@h/a");
  EXPECT_EQ(Unauthorized("https://user:secret@h/a", "R").description(), "unauthorized: https://user:****@h/a (R)");
  EXPECT_EQ(RetryableServerError("https://u:p@h/a", 500).description(),
            "retryable server error: https://u:****@h/a (HTTP 500)");
}

}  // namespace
}  // namespace dirizada::cache
