#pragma once
// What the download engine does around one remote download, apart from any
// one downloader: the in-process URL lock with its repeat-after-pause loop
// and the turning of failures into error values, the length query, and the
// stream copy into the ".part" file.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/cache/artifact_error.h"
#include "dirizada/cache/cache_logger.h"
#include "dirizada/cache/internal/retry.h"
#include "dirizada/credentials/direct_credentials.h"
#include "dirizada/util/authentication.h"
#include "dirizada/util/either.h"
#include "platform/byte_stream.h"

namespace dirizada::cache::internal {

/// Where the text of an unknown-protocol error sends the reader.
inline constexpr std::string_view kExtraProtocolsDocumentation = "https://dirizada.dev/docs/extra-protocols";

struct DownloadCompanion {
  /// A download's outcome: null for success, else its error.
  using Outcome = ArtifactErrorPtr;

  /// "MD5", "SHA1", "SHA256": the checksums servers send as "X-Checksum-" headers.
  static const std::vector<std::string>& checksumHeader();
  /// Whether an answer of the server of `url` (its scheme and authority)
  /// carried "X-Checksum-" headers in this process. Until one has, a download
  /// asks for its checksum files beside the file itself, one round trip
  /// instead of two; after, the headers usually make them needless.
  static bool serverSendsChecksums(std::string_view url);
  static void noteServerSendsChecksums(std::string_view url);

  /// Runs the action under the URL lock, or `ifLocked` while another thread
  /// holds the URL, until one gives an outcome; a server error answer is
  /// tried again up to the policy's count. Failures become DownloadError or
  /// NotFound values (raised instead when failures are to be thrown).
  static Outcome downloading(const std::string& url, const Retry& retry, const std::function<Outcome()>& action,
                             const std::function<std::optional<Outcome>()>& ifLocked);

  struct LengthQuery {
    std::optional<util::Authentication> authentication;
    bool followHttpToHttpsRedirections = false;
    bool followHttpsToHttpRedirections = false;
    std::vector<credentials::DirectCredentials> autoCredentials;
    std::optional<std::int32_t> maxRedirections = 20;
  };
  /// The length a HEAD answer announces. An encoded answer's length is not
  /// the file's, so it counts as unknown. A non-HTTP URL is an error value.
  static util::Either<ArtifactErrorPtr, std::optional<std::int64_t>> contentLength(const std::string& url,
                                                                                   const LengthQuery& query,
                                                                                   CacheLogger& logger);

  /// Copies the input to the file, reporting the running total from `already`.
  /// A failed write throws an IoFailure naming the URL and keeping the
  /// system's reason.
  static void readFullyTo(platform::InputStream& input, platform::OutputStream& output, CacheLogger& logger,
                          const std::string& url, std::int64_t already, std::int32_t bufferSize);

  /// The error of a HEAD request asked of `url`, which is not an HTTP URL.
  static ArtifactErrorPtr headNotPossible(const std::string& url);

  /// The error value of a failure caught while downloading `url`.
  static ArtifactErrorPtr errorOf(std::exception_ptr failure, const std::string& url);
};

}  // namespace dirizada::cache::internal
