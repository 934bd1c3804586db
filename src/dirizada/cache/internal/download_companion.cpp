/*
 * Wraps one download attempt in a lock, a retry loop and error conversion, and offers the pieces
 * such an attempt uses. A caller passes its transfer to the loop as an action; what the action
 * throws comes back as an error value, so callers mostly test a pointer instead of catching. The
 * set of servers known to send checksum headers is shared by the whole process, guarded by its own
 * mutex, and only grows. URLs are masked before they enter an error text.
 */
#include "dirizada/cache/internal/download_companion.h"

#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "dirizada/cache/cache_locks.h"
#include "dirizada/cache/connection_builder.h"
#include "dirizada/util/secret_mask.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/http.h"

namespace dirizada::cache::internal {
namespace {

bool isFileNotFound(const platform::Failure& failure) {
  return failure.typeName() == platform::kFileNotFoundException || failure.typeName() == platform::kNoSuchFileException;
}

// The type name and message of any failure, as the texts show them.
std::pair<std::string, std::optional<std::string>> nameAndMessage(std::exception_ptr failure) {
  // Rethrowing is how the type behind an exception_ptr is found; a thrown object that is neither
  // kind has no message to give.
  try {
    std::rethrow_exception(failure);
  } catch (const platform::Failure& known) {
    return {known.typeName(), known.message()};
  } catch (const std::exception& other) {
    return {"std::exception", std::string(other.what())};
  } catch (...) {
    return {"unknown", std::nullopt};
  }
}

}  // namespace

const std::vector<std::string>& DownloadCompanion::checksumHeader() {
  static const std::vector<std::string> names = {"MD5", "SHA1", "SHA256"};
  return names;
}

namespace {

// "scheme://authority" of a URL; the whole text when it has no path.
std::string_view serverOf(std::string_view url) {
  const std::size_t authority = url.find("://");
  if (authority == std::string_view::npos) return url;
  return url.substr(0, url.find('/', authority + 3));
}

struct ChecksumServers {
  std::mutex mutex;
  // The transparent comparison lets a string_view be looked up without building a string.
  std::set<std::string, std::less<>> servers;
};
ChecksumServers& checksumServers() {
  // Never destroyed: pool threads may download while the process exits.
  static auto* servers = new ChecksumServers();
  return *servers;
}

}  // namespace

bool DownloadCompanion::serverSendsChecksums(std::string_view url) {
  ChecksumServers& known = checksumServers();
  std::lock_guard lock(known.mutex);
  return known.servers.contains(serverOf(url));
}

void DownloadCompanion::noteServerSendsChecksums(std::string_view url) {
  ChecksumServers& known = checksumServers();
  std::lock_guard lock(known.mutex);
  // Noting a server twice changes nothing.
  known.servers.emplace(serverOf(url));
}

ArtifactErrorPtr DownloadCompanion::headNotPossible(const std::string& url) {
  const std::string shown = util::maskUrlUserInfo(url);
  return std::make_shared<DownloadError>("Cannot do HEAD request with connection file connection to " + shown + " (" +
                                         shown + ")");
}

ArtifactErrorPtr DownloadCompanion::errorOf(std::exception_ptr failure, const std::string& url) {
  const auto [type, message] = nameAndMessage(failure);
  const std::string shownUrl = util::maskUrlUserInfo(url);
  // Only this failure with this message prefix gets the documentation hint; other malformed URLs
  // take the general text below.
  if (type == platform::kMalformedUrlException && message && message->starts_with("unknown protocol: ")) {
    return std::make_shared<DownloadError>("Caught " + type + " (" + *message + ") while downloading " + shownUrl +
                                               ". Visit " + std::string(kExtraProtocolsDocumentation) +
                                               " to learn how to handle custom protocols.",
                                           failure);
  }
  // The original failure travels along as the cause, so a caller can still tell an I/O failure
  // from other kinds.
  return std::make_shared<DownloadError>(
      "Caught " + type + (message ? " (" + *message + ")" : "") + " while downloading " + shownUrl, failure);
}

DownloadCompanion::Outcome DownloadCompanion::downloading(const std::string& url, const Retry& retry,
                                                          const std::function<Outcome()>& action,
                                                          const std::function<std::optional<Outcome>()>& ifLocked) {
  // Lives outside the loop body, so it counts server errors across the attempts. With a count of
  // 3, the first two are tried again and the third is returned; a count of 0 or less returns the
  // first. Rounds spent waiting for another thread are not counted.
  std::int32_t serverErrors = 0;
  return retry.retryOpt([&]() -> std::optional<Outcome> {
    try {
      // An empty result means the lock was not obtained, which is different from a null outcome
      // inside the optional: that one is success.
      std::optional<Outcome> result = CacheLocks::withUrlLock(url, [&]() -> Outcome {
        try {
          return action();
        } catch (const platform::Failure& failure) {
          // Turned into a value here, so it is an ordinary outcome and not a DownloadError.
          // Without a message there is no text for it, and the failure goes on to the outer
          // handler.
          if (isFileNotFound(failure) && failure.message()) return std::make_shared<NotFound>(*failure.message());
          throw;
        }
      });
      if (!result) result = ifLocked();
      // An empty return asks the retry loop for another round.
      if (!result) return std::nullopt;
      // Server errors are tried again, but only as often as the policy says.
      if (*result && (*result)->kind() == ArtifactError::Kind::RetryableServerError &&
          ++serverErrors < std::max(retry.count, 1)) {
        return std::nullopt;
      }
      return result;
    } catch (const std::bad_alloc&) {
      // Running out of memory is no download error: it leaves the loop as it is, and no error text
      // is built for it.
      throw;
    } catch (...) {
      ArtifactErrorPtr error = errorOf(std::current_exception(), url);
      // The thrown error has the same detail text as the value would have had, and nests the
      // original failure.
      if (throwExceptions()) throw DownloadError(error->detail(), std::current_exception());
      return error;
    }
  });
}

util::Either<ArtifactErrorPtr, std::optional<std::int64_t>> DownloadCompanion::contentLength(const std::string& url,
                                                                                             const LengthQuery& query,
                                                                                             CacheLogger& logger) {
  ConnectionPtr connection = ConnectionBuilder::apply(url)
                                 .withAuthentication(query.authentication)
                                 .withFollowHttpToHttpsRedirections(query.followHttpToHttpsRedirections)
                                 .withFollowHttpsToHttpRedirections(query.followHttpsToHttpRedirections)
                                 .withAutoCredentials(query.autoCredentials)
                                 .withMethod("HEAD")
                                 .withMaxRedirectionsOpt(query.maxRedirections)
                                 .connection();
  // Releases the connection on every way out, the early return and the rethrow included.
  const ConnectionRelease release(*connection);
  if (!connection->isHttp()) {
    return util::Left(headNotPossible(url));
  }
  logger.gettingLength(url);
  std::optional<std::int64_t> length;
  try {
    const std::int64_t announced = connection->contentLengthLong();
    // A negative length means the server announced none.
    if (announced >= 0 && !connection->headerField("Content-Encoding")) length = announced;
  } catch (...) {
    // The logger was told that the query began, so it also hears the end when the query fails.
    logger.gettingLengthResult(url, std::nullopt);
    throw;
  }
  logger.gettingLengthResult(url, length);
  return util::Right(length);
}

void DownloadCompanion::readFullyTo(platform::InputStream& input, platform::OutputStream& output, CacheLogger& logger,
                                    const std::string& url, std::int64_t already, std::int32_t bufferSize) {
  // One buffer per pool thread, kept: clearing a fresh 1 MiB buffer for each
  // small file costs more than copying the file.
  thread_local std::vector<char> buffer;
  // A size of zero or less becomes one byte, so the read has room to make progress. Resizing to
  // the same size leaves the buffer untouched.
  buffer.resize(static_cast<std::size_t>(std::max(bufferSize, 1)));
  std::int64_t total = already;
  for (;;) {
    const std::ptrdiff_t count = input.read(buffer.data(), buffer.size());
    // Only a negative count ends the copy; a count of zero goes round again.
    if (count < 0) return;
    // Only the write is wrapped: a failure of the read above reaches the caller unchanged.
    try {
      output.write(buffer.data(), static_cast<std::size_t>(count));
    } catch (const platform::Failure& failure) {
      // The system's reason ("No space left on device") is what tells the user what to do.
      throw platform::ioFailure(
          "cannot write the download of " + util::maskUrlUserInfo(url) + " to " + failure.message().value_or(""),
          std::current_exception());
    }
    // Starts from the bytes a resumed file already had: with 300 there, reads of 100 and 50 report
    // 400 and 450.
    total += count;
    logger.downloadProgress(url, total);
  }
}

}  // namespace dirizada::cache::internal
