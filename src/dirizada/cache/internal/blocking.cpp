/*
 * Carries out the blocking steps of a download: it fetches a URL into a part file, moves that into
 * place and asks servers for modification times. A fetch runs as a locked action and continues a
 * part left by an earlier attempt when the server agrees to; checkDownload instead watches a
 * download from outside, by the sizes of the file and its part. Side files keep the server's
 * checksums, a directory page's listing and, as a modification time, the moment of the last check.
 * A null ArtifactErrorPtr means success throughout.
 */
#include "dirizada/cache/internal/blocking.h"

#include <chrono>
#include <thread>

#include "dirizada/cache/auxiliary_files.h"
#include "dirizada/cache/cache_locks.h"
#include "dirizada/cache/connection_builder.h"
#include "dirizada/cache/internal/download_companion.h"
#include "dirizada/cache/internal/windows_retries.h"
#include "dirizada/cache/response_status.h"
#include "dirizada/paths/cache_path.h"
#include "dirizada/paths/util.h"
#include "dirizada/util/secret_mask.h"
#include "dirizada/util/web_page.h"
#include "platform/failure.h"
#include "platform/file_writer.h"
#include "platform/fs.h"
#include "platform/gzip.h"
#include "platform/text.h"

namespace dirizada::cache::internal {
namespace {

// A missing or unreadable file counts as 0 bytes, which for a part means starting from the
// beginning.
std::int64_t sizeOf(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

bool isFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

// Wraps doDownload in the retries and the file's lock, with checkDownload as the alternative
// handed to both. The logger hears of the end once for each start, whether the outcome is a
// success, an error value or an exception.
ArtifactErrorPtr Blocking::remote(const std::filesystem::path& file, const std::string& url, bool isArtifactUrl,
                                  const Credentials& credentials, const std::function<bool()>& recheck) const {
  const std::filesystem::path part = paths::CachePath::temporaryFile(file);
  CacheLogger& logger = *downloader_.logger;
  logger.downloadingArtifact(url, downloader_.artifact);
  const auto follow = [&] { return checkDownload(file, url, credentials, part); };
  ArtifactErrorPtr outcome;
  try {
    outcome = DownloadCompanion::downloading(
        url, downloader_.retryPolicy(),
        [&] {
          return CacheLocks::withLockOr<ArtifactErrorPtr>(
              downloader_.location, file, downloader_.retryPolicy(),
              [&]() -> ArtifactErrorPtr {
                // Asked again inside the locked action, since another holder may have fetched the
                // file in the meantime. When `recheck` says no, null reports success without a
                // transfer.
                return recheck() ? doDownload(file, url, isArtifactUrl, credentials, part) : nullptr;
              },
              follow);
        },
        follow);
  } catch (...) {
    logger.downloadedArtifact(url, false);
    throw;
  }
  logger.downloadedArtifact(url, outcome == nullptr);
  return outcome;
}

ArtifactErrorPtr Blocking::doDownload(const std::filesystem::path& file, const std::string& url, bool isArtifactUrl,
                                      const Credentials& credentials, const std::filesystem::path& part) const {
  const std::int64_t already = sizeOf(part);
  std::optional<util::Authentication> authentication = downloader_.artifact.authentication;
  // An authentication that names only a user is completed from the first credentials matching both
  // the URL and that user. Without a match it is passed on unchanged.
  if (authentication && authentication->userOnly()) {
    for (const auto& entry : credentials) {
      if (entry.matches(url, authentication->userOpt().value_or(""))) {
        authentication = entry.authentication();
        break;
      }
    }
  }
  std::vector<credentials::DirectCredentials> automatic;
  for (const auto& entry : credentials) {
    // Only entries marked to match by host are offered to the connection on its own account; the
    // others serve just the lookup by user above.
    if (entry.matchHost) automatic.push_back(entry);
  }
  auto [connection, partialAnswer] = ConnectionBuilder::apply(url)
                                         .withAuthentication(authentication)
                                         .withAlreadyDownloaded(already)
                                         .withFollowHttpToHttpsRedirections(downloader_.followHttpToHttpsRedirections)
                                         .withFollowHttpsToHttpRedirections(downloader_.followHttpsToHttpRedirections)
                                         .withAutoCredentials(std::move(automatic))
                                         .withMaxRedirectionsOpt(downloader_.maxRedirections)
                                         .withClassLoaders(downloader_.classLoaders)
                                         .connectionMaybePartial();
  // Clang 14 cannot capture a structured binding in a lambda.
  const bool partial = partialAnswer;
  // Declared after `connection`, so it releases on each return or throw below while the connection
  // still exists.
  const ConnectionRelease release(*connection);

  // Error answers, an unfollowed redirect among them, write nothing.
  if (ArtifactErrorPtr error = responseStatusError(*connection, url)) return error;
  CacheLogger& logger = *downloader_.logger;
  // The server may ignore the request to continue and send everything. With 300 bytes in the part,
  // a partial answer of 700 gives a total of 300 + 700 = 1000 and is appended; a full answer of
  // 1000 counts from 0 and truncates the part.
  const std::int64_t start = partial ? already : 0;
  // A negative length means the server announced none, so no total is logged.
  if (const std::int64_t length = connection->contentLengthLong(); length >= 0) {
    logger.downloadLength(url, length + start, already, false);
  }
  std::vector<std::pair<std::string, std::string>> headerChecksums;
  // Only collected here. Writing them waits until the body is complete and the side files of the
  // earlier copy are cleared, or they would be cleared as well.
  if (connection->isHttp() && isArtifactUrl) {
    for (const std::string& name : DownloadCompanion::checksumHeader()) {
      if (auto value = connection->headerField("X-Checksum-" + name)) headerChecksums.emplace_back(name, *value);
    }
    if (!headerChecksums.empty()) DownloadCompanion::noteServerSendsChecksums(url);
  }
  const std::int64_t modified = connection->lastModified();
  platform::InputStream& raw = connection->inputStream();
  std::unique_ptr<platform::InputStream> decoded;
  if (connection->headerField("Content-Encoding") == "gzip") decoded = platform::gzipDecoding(raw);
  platform::InputStream& body = decoded ? *decoded : raw;

  // Optional so that it can be opened under the structure lock, yet outlive that lock during the
  // transfer, and be closed by a reset before the part's size is measured after a failure.
  std::optional<platform::FileWriter> out;
  const auto mode = partial ? platform::FileWriter::Mode::Append : platform::FileWriter::Mode::Truncate;
  paths::CachePath::withStructureLock(
      downloader_.location, [&] { paths::Util::inDirectory(part.parent_path(), [&] { out.emplace(part, mode); }); });
  try {
    DownloadCompanion::readFullyTo(body, *out, logger, url, start, downloader_.bufferSize);
    // Closed inside the try, so a failure to close is handled like a failed transfer.
    out->close();
  } catch (...) {
    // A part that holds bytes is resumed by the next attempt; an empty one
    // holds nothing to resume and would only stay behind.
    out.reset();
    if (sizeOf(part) == 0) {
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
    }
    throw;
  }

  // Side files describe an earlier copy: one in place, or one fetched here
  // before (its ".checked" stays) and deleted since. A file never fetched
  // here has none but what this very download wrote before a failed move, so
  // its directory, which may hold thousands of entries, is not read.
  if (isFile(file) || isFile(Downloader::ttlFile(file))) clearAuxiliaryFiles(file);
  // Checksums take their places before the file does, so a reader that finds the newly fetched
  // file finds them too. Each goes through a temporary sibling and is never seen half written.
  for (const auto& [name, value] : headerChecksums) {
    const std::filesystem::path side = auxiliaryFile(file, name);
    const std::filesystem::path sidePart = paths::CachePath::temporaryFile(side);
    platform::createDirectories(sidePart.parent_path());
    platform::writeFile(sidePart, value);
    if (modified > 0) platform::setModifiedMillis(sidePart, modified);
    moveWhenFree(sidePart, side, downloader_.retryPolicy());
  }
  // An update replaces a file that a JVM on Windows may be reading.
  paths::CachePath::withStructureLock(downloader_.location, [&] {
    paths::Util::inDirectory(file.parent_path(), [&] { moveWhenFree(part, file, downloader_.retryPolicy()); });
  });
  // Zero or less means the server gave no date; the file then keeps the time of its writing.
  if (modified > 0) platform::setModifiedMillis(file, modified);
  // Comes last, so a download is recorded as checked only once its file is in place. For a
  // directory page this also rebuilds the listing cleared above.
  doTouchCheckFile(file, url, true);
  return nullptr;
}

// Has three answers: none while the download is unfinished, a null error when the file is there,
// and WrongLength when its size differs from the announced one. A file of 900 bytes with 1000
// announced gives WrongLength(900, 1000); a part of 300 without a file logs 300 of 1000 and gives
// none.
std::optional<ArtifactErrorPtr> Blocking::checkDownload(const std::filesystem::path& file, const std::string& url,
                                                        const Credentials& credentials,
                                                        const std::filesystem::path& part) const {
  CacheLogger& logger = *downloader_.logger;
  const auto length = [&]() -> std::optional<std::int64_t> {
    const DownloadCompanion::LengthQuery query{
        downloader_.artifact.authentication, downloader_.followHttpToHttpsRedirections,
        downloader_.followHttpsToHttpRedirections, credentials, downloader_.maxRedirections};
    const auto answer = DownloadCompanion::contentLength(url, query, logger);
    // A failed query counts as an unknown length, not as a failure of the download being watched.
    return answer.isRight() ? answer.right() : std::nullopt;
  };
  if (isFile(file)) {
    const std::optional<std::int64_t> announced = length();
    // Without an announced length there is nothing to compare, so the file is accepted.
    if (!announced) return ArtifactErrorPtr();
    logger.downloadLength(url, *announced, *announced, true);
    const std::int64_t got = sizeOf(file);
    if (got != *announced) {
      return ArtifactErrorPtr(std::make_shared<WrongLength>(got, *announced, std::filesystem::absolute(file).string()));
    }
    return ArtifactErrorPtr();
  }
  // Paces callers that repeat this check, which would otherwise query the server without a break.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::int64_t partial = sizeOf(part);
  const std::optional<std::int64_t> announced = length();
  // The part may have been moved into place during the pause or the query, so an empty or absent
  // part calls for a second look at the file.
  if (partial == 0 && isFile(file)) {
    if (announced) logger.downloadLength(url, *announced, *announced, true);
    return ArtifactErrorPtr();
  }
  if (announced) logger.downloadLength(url, *announced, partial, true);
  return std::nullopt;
}

// Sets the check file's time from the downloader's clock, which lastCheck reads back. For a
// ".directory" page it can also store the names listed there, sparing later readers the parsing.
void Blocking::doTouchCheckFile(const std::filesystem::path& file, const std::string& url, bool updateLinks) const {
  platform::touchFile(Downloader::ttlFile(file), downloader_.clock.now());
  if (!updateLinks || file.filename() != ".directory") return;
  const std::filesystem::path links = auxiliaryFile(file, "links");
  try {
    const std::string page = platform::decodeUtf8Replacing(
        downloader_.retryPolicy().retry([&] { return platform::readFile(file); }, accessDeniedOnWindows));
    std::string text;
    for (const std::string& entry : util::WebPage::listElements(url, page)) {
      if (!text.empty()) text += '\n';
      text += entry;
    }
    // A page without entries leaves an empty file, which still counts as a stored listing.
    platform::writeFile(links, text);
  } catch (const std::exception&) {
    std::error_code ignored;
    // After any failure no listing may stay, since it could belong to an earlier page; readers
    // then list the page itself.
    std::filesystem::remove(links, ignored);
  }
}

// A time below 1 is taken as no check at all.
std::optional<std::int64_t> Blocking::lastCheck(const std::filesystem::path& file) const {
  const std::int64_t time = platform::modifiedMillis(Downloader::ttlFile(file));
  return time >= 1 ? std::optional(time) : std::nullopt;
}

std::optional<std::int64_t> Blocking::fileLastModified(const std::filesystem::path& file) const {
  const std::int64_t time = platform::modifiedMillis(file);
  return time >= 1 ? std::optional(time) : std::nullopt;
}

// Sends a HEAD request, so no content is transferred. Right without a value means the server
// answered but gave no usable date; Left means the question could not be asked or failed.
util::Either<ArtifactErrorPtr, std::optional<std::int64_t>> Blocking::urlLastModified(
    const std::string& url, std::optional<std::int64_t> localTime, const Credentials& credentials) const {
  try {
    ConnectionPtr connection = ConnectionBuilder::apply(url)
                                   .withAuthentication(downloader_.artifact.authentication)
                                   .withFollowHttpToHttpsRedirections(downloader_.followHttpToHttpsRedirections)
                                   .withFollowHttpsToHttpRedirections(downloader_.followHttpsToHttpRedirections)
                                   .withAutoCredentials(credentials)
                                   .withMethod("HEAD")
                                   .withMaxRedirectionsOpt(downloader_.maxRedirections)
                                   .withClassLoaders(downloader_.classLoaders)
                                   .connection();
    const ConnectionRelease release(*connection);
    if (!connection->isHttp()) return util::Left(DownloadCompanion::headNotPossible(url));
    CacheLogger& logger = *downloader_.logger;
    logger.checkingUpdates(url, localTime);
    const std::int64_t remote = connection->lastModified();
    const std::optional<std::int64_t> result = remote >= 1 ? std::optional(remote) : std::nullopt;
    logger.checkingUpdatesResult(url, localTime, result);
    return util::Right(result);
  } catch (const std::bad_alloc&) {
    // Running out of memory is passed on, not reported as a download error.
    throw;
  } catch (...) {
    const auto failure = std::current_exception();
    const std::optional<std::string> message = platform::messageOf(failure);
    // The URL's user info is masked because this text ends up in messages.
    auto error = std::make_shared<DownloadError>(
        "Caught " + platform::describe(failure) + (message ? " (" + *message + ")" : "") +
            " while getting last modified time of " + util::maskUrlUserInfo(url),
        failure);
    // Depending on the setting, the same reason and cause are thrown or returned as a value.
    if (throwExceptions()) throw DownloadError(error->reason(), failure);
    return util::Left(ArtifactErrorPtr(error));
  }
}

}  // namespace dirizada::cache::internal
