/*
 * Sorts an HTTP status into a download error, testing 404, 403 and 401 before the broader ranges
 * and giving null when nothing matches. The messages composed here pass each URL, the redirect's
 * target included, through maskUrlUserInfo.
 */
#include "dirizada/cache/response_status.h"

#include "dirizada/cache/cache_url.h"
#include "dirizada/util/secret_mask.h"

namespace dirizada::cache {

ArtifactErrorPtr responseStatusError(platform::UrlConnection& connection, const std::string& url) {
  if (!connection.isHttp()) return nullptr;
  const int status = connection.responseCode();
  if (status == 404) return std::make_shared<NotFound>(url, true);
  if (status == 403) return std::make_shared<Forbidden>(url);
  if (status == 401) return std::make_shared<Unauthorized>(url, CacheUrl::realm(connection));
  // Integer division keeps the hundreds: 503 / 100 is 5, and 302 / 100 below is 3.
  if (status / 100 == 5) return std::make_shared<RetryableServerError>(url, status);
  if (status / 100 == 3) {
    const std::optional<std::string> location = connection.headerField("Location");
    return std::make_shared<DownloadError>(
        "Redirection of " + util::maskUrlUserInfo(url) + " (HTTP " + std::to_string(status) + ")" +
        (location ? " to " + util::maskUrlUserInfo(*location) : std::string()) + " not followed");
  }
  // Any other error answer (a proxy's 407 among them): its body is no artifact either.
  if (status >= 400) {
    return std::make_shared<DownloadError>("Server returned HTTP response code: " + std::to_string(status) +
                                           " for URL: " + util::maskUrlUserInfo(url));
  }
  // Left for statuses under 300, such as 200.
  return nullptr;
}

}  // namespace dirizada::cache
