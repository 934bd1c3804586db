/*
 * Opens the connection a download reads from, repeating the request until an answer is worth
 * handing back. Each round of urlConnectionMaybePartial opens a fresh connection, sets its
 * headers, asks for a byte range if some bytes are already on disk, and then looks at the answer.
 * A range mismatch, a redirect or a client error that new credentials or a new realm may cure
 * changes the Args and starts another round. The Args are the only state carried between rounds,
 * so the order in which their fields are updated matters.
 */
#include "dirizada/cache/cache_url.h"

#include "dirizada/util/secret_mask.h"
#include "platform/failure.h"
#include "platform/record_text.h"
#include "platform/uri.h"

namespace dirizada::cache {
namespace {

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// 304 counts as well, but redirectTo needs a "Location" header, so a 304 without one is handed
// back as an ordinary answer.
bool isRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 304 || status == 307 || status == 308;
}

// The origin of a URL: scheme, host and port (the scheme's default when none
// is written); none for a text that is no absolute URL with a host.
std::optional<std::tuple<std::string, std::string, int>> originOf(std::string_view url) {
  const std::optional<platform::Uri> uri = platform::Uri::tryParse(url);
  if (!uri || !uri->scheme || !uri->host) return std::nullopt;
  const int port = uri->port >= 0 ? uri->port : *uri->scheme == "https" ? 443 : *uri->scheme == "http" ? 80 : -1;
  return std::tuple{*uri->scheme, *uri->host, port};
}

// Credentials limited to https never go to a plain-http URL.
std::optional<util::Authentication> allowedFor(std::string_view url,
                                               const std::optional<util::Authentication>& authentication) {
  if (authentication && authentication->httpsOnly() && !url.starts_with("https://")) return std::nullopt;
  return authentication;
}

std::optional<util::Authentication> autoAuthentication(const std::vector<credentials::DirectCredentials>& candidates,
                                                       std::string_view url, const std::optional<std::string>& realm) {
  // The first match wins, so the order of the candidates decides between overlapping entries.
  for (const auto& credentials : candidates) {
    if (credentials.autoMatches(url, realm)) return credentials.authentication();
  }
  return std::nullopt;
}

// Called before the count goes up: with a limit of 20, follow-ups are let through at counts 0 to
// 19 and the next one raises. Without a limit this never raises.
void checkLimit(const CacheUrl::Args& args) {
  if (args.maxRedirectionsOpt && args.redirectionCount >= *args.maxRedirectionsOpt) {
    throw platform::ioFailure("Too many redirections for " + util::maskUrlUserInfo(args.initialUrl) + " (more than " +
                              std::to_string(args.redirectionCount) + " redirections)");
  }
}

// The authentication that follows a redirect to `target`: the current one
// when it may pass on and the target has the same origin, else automatic
// credentials for the target's host.
std::optional<util::Authentication> authenticationForRedirect(const CacheUrl::Args& args, const std::string& target) {
  // The origin is compared with args.url0, the URL that sent the redirect, so the caller must not
  // overwrite it first. The realm of the target is not known yet, hence the empty realm in the
  // automatic lookup.
  const auto& current = args.authentication;
  if (current && current->passOnRedirect() &&
      (target.starts_with("https://") || (target.starts_with("http://") && !current->httpsOnly()))) {
    const auto from = originOf(args.url0);
    if (from && from == originOf(target)) return current;
  }
  return autoAuthentication(args.autoCredentials, target, std::nullopt);
}

}  // namespace

std::string CacheUrl::Args::toString() const {
  // Handler scopes have no text of their own here; each shows as the same fixed word, so the text
  // tells only how many there are.
  std::vector<std::string> scopes(classLoaders.size(), "HandlerScope");
  return "Args(" + util::maskUrlUserInfo(initialUrl) + "," + util::maskUrlUserInfo(url0) + "," +
         platform::textOf(authentication) + "," + std::to_string(alreadyDownloaded) + "," +
         platform::textOf(followHttpToHttpsRedirections) + "," + platform::textOf(followHttpsToHttpRedirections) + "," +
         platform::textOf(autoCredentials) + "," + method + "," + platform::textOf(authRealm) + "," +
         std::to_string(redirectionCount) + "," + platform::textOf(maxRedirectionsOpt) + "," +
         platform::textOf(scopes) + ")";
}

std::optional<std::string> CacheUrl::BasicRealm::unapply(std::string_view value) {
  // The scheme word "Basic" in any letter case, then one or more spaces.
  if (value.size() < 6 || !platform::equalsIgnoringAsciiCase(value.substr(0, 5), "basic") || value[5] != ' ') {
    return std::nullopt;
  }
  // Starts on the first space, known to be at index 5, and skips the whole run of them.
  std::size_t rest = 5;
  while (rest < value.size() && value[rest] == ' ') ++rest;
  const std::string_view params = value.substr(rest);
  if (params.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  // Successive matches of: blanks, a name (shortest run of non-blanks), '="',
  // a value without quotes, '"', blanks, then "," or the end.
  std::size_t position = 0;
  while (position < params.size()) {
    std::size_t start = position;
    while (start < params.size() && isWhiteSpace(params[start])) ++start;
    std::optional<std::size_t> matchEnd;
    // The name has at least one character and grows until '="' follows it or a blank ends it. For
    // realm="Repo" the loop stops at nameEnd 5, the closing quote is found at 11, and the
    // characters from 7 up to it give Repo.
    for (std::size_t nameEnd = start + 1; nameEnd <= params.size() && !isWhiteSpace(params[nameEnd - 1]); ++nameEnd) {
      if (params.substr(nameEnd, 2) != "=\"") continue;
      const std::size_t close = params.find('"', nameEnd + 2);
      if (close == std::string_view::npos) continue;
      std::size_t after = close + 1;
      while (after < params.size() && isWhiteSpace(params[after])) ++after;
      // The value must be followed by a comma or the end; otherwise a longer name is tried.
      if (after < params.size() && params[after] != ',') continue;
      if (platform::toLowerAscii(params.substr(start, nameEnd - start)) == "realm") {
        return std::string(params.substr(nameEnd + 2, close - nameEnd - 2));
      }
      // Continues behind the comma, so the next round starts at the next parameter.
      matchEnd = after < params.size() ? after + 1 : after;
      break;
    }
    // Without a match the search moves on by one character, which lets it get past parameters
    // written without quotes and still find a later realm. Either way the position grows, so the
    // loop ends.
    position = matchEnd ? *matchEnd : position + 1;
  }
  return std::nullopt;
}

void CacheUrl::initialize(platform::UrlConnection& connection,
                          const std::optional<util::Authentication>& authentication, std::string_view method) {
  // Connections of other protocols have no request headers to set and are left untouched.
  if (!connection.isHttp()) return;
  if (method != "GET") connection.setRequestMethod(method);
  connection.setRequestProperty("User-Agent", "Dirizada/2.0");
  connection.setRequestProperty("Accept", "*/*");
  if (!authentication) return;
  for (const auto& [name, value] : authentication->allHttpHeaders()) connection.setRequestProperty(name, value);
}

// The headers from initialize must be set before this call, since reading the status needs the
// request to have been sent. With 100 bytes on disk it asks for "bytes=100-": a 206 whose
// Content-Range begins "bytes 100-" gives false, while a 206 or 416 with another range, or with
// none, gives true.
std::optional<bool> CacheUrl::rangeResOpt(platform::UrlConnection& connection, std::int64_t alreadyDownloaded) {
  if (alreadyDownloaded < 1 || !connection.isHttp()) return std::nullopt;
  connection.setRequestProperty("Range", "bytes=" + std::to_string(alreadyDownloaded) + "-");
  const int status = connection.responseCode();
  if (status == 206 || status == 416) {
    const std::optional<std::string> range = connection.headerField("Content-Range");
    return !(range && range->starts_with("bytes " + std::to_string(alreadyDownloaded) + "-"));
  }
  // Also reached by a plain 200, which does not resume anything; urlConnectionMaybePartial clears
  // its partial flag for that case.
  return false;
}

std::optional<std::string> CacheUrl::redirectTo(platform::UrlConnection& connection) {
  if (!connection.isHttp() || !isRedirectStatus(connection.responseCode())) return std::nullopt;
  return connection.headerField("Location");
}

std::optional<std::string> CacheUrl::redirect(std::string_view url, platform::UrlConnection& connection,
                                              bool followHttpToHttpsRedirections, bool followHttpsToHttpRedirections) {
  const std::optional<std::string> location = redirectTo(connection);
  if (!location) return std::nullopt;
  const std::string target = platform::Uri::parse(url).resolve(platform::Uri::parse(*location)).toAsciiString();
  const bool fromHttp = url.starts_with("http://");
  const bool fromHttps = url.starts_with("https://");
  const bool toHttp = target.starts_with("http://");
  const bool toHttps = target.starts_with("https://");
  // A switch between http and https needs its flag, and a target of any other scheme is not
  // followed. A redirect that is not followed gives none, so the caller treats the redirect answer
  // itself as the response.
  const bool followed = (fromHttp && toHttp) || (fromHttps && toHttps) ||
                        (fromHttp && toHttps && followHttpToHttpsRedirections) ||
                        (fromHttps && toHttp && followHttpsToHttpRedirections);
  if (!followed) return std::nullopt;
  return target;
}

std::optional<std::string> CacheUrl::realm(platform::UrlConnection& connection) {
  if (!connection.isHttp()) return std::nullopt;
  const std::optional<std::string> challenge = connection.headerField("WWW-Authenticate");
  return challenge ? BasicRealm::unapply(*challenge) : std::nullopt;
}

void CacheUrl::closeConn(platform::UrlConnection& connection) {
  // Nothing may escape from here: ConnectionRelease calls this in its destructor, where an
  // exception would end the program, and urlConnectionMaybePartial calls it while handling another
  // failure.
  try {
    connection.disconnect();
  } catch (...) {
    // Releasing is best effort: the answer has been read or is abandoned.
  }
}

std::pair<ConnectionPtr, bool> CacheUrl::urlConnectionMaybePartial(Args args) {
  for (;;) {
    // Opened outside the try block, since a failure here leaves no connection to release.
    ConnectionPtr connection = url(args.url0, args.classLoaders).openConnection();
    try {
      const auto& authentication = args.authentication;
      // Credentials bound to a realm are held back until a challenge has named that same realm;
      // those without a realm fit everywhere.
      const bool realmFits =
          !authentication || !authentication->realmOpt() || authentication->realmOpt() == args.authRealm;
      // Optional credentials are not sent at first; the client error branch below makes them
      // mandatory and tries again.
      const bool send = authentication && !authentication->optional() && realmFits;
      initialize(*connection, send ? allowedFor(args.url0, authentication) : std::nullopt, args.method);

      const std::optional<bool> restart = rangeResOpt(*connection, args.alreadyDownloaded);
      // The server's range does not continue the bytes on disk. With the count at 0 the next round
      // sends no Range header, so this restart happens at most once, and it does not count towards
      // the redirection limit.
      if (restart == true) {
        closeConn(*connection);
        args.alreadyDownloaded = 0;
        continue;
      }
      bool partial = restart.has_value();

      if (const auto target = redirect(args.url0, *connection, args.followHttpToHttpsRedirections,
                                       args.followHttpsToHttpRedirections)) {
        closeConn(*connection);
        checkLimit(args);
        // Must come before url0 changes, as it compares the old origin with the target's. The
        // realm is dropped afterwards because it was named by the server being left.
        args.authentication = authenticationForRedirect(args, *target);
        args.url0 = *target;
        args.authRealm.reset();
        ++args.redirectionCount;
        continue;
      }

      // Any 4xx status qualifies, not just 401.
      if (connection->isHttp() && connection->responseCode() / 100 == 4) {
        const std::optional<std::string> challenged = realm(*connection);
        const std::optional<util::Authentication> candidate =
            authentication ? std::optional(authentication->withOptional(false))
                           : autoAuthentication(args.autoCredentials, args.url0, challenged);
        // Retries only if the credentials or the realm would differ from this round's. Optional
        // credentials are thus sent after a first 401; if the same realm refuses them again,
        // nothing has changed and that second 401 is returned to the caller instead of looping.
        if (candidate != authentication || (challenged && challenged != args.authRealm)) {
          closeConn(*connection);
          checkLimit(args);
          args.authentication = candidate;
          args.authRealm = challenged;
          ++args.redirectionCount;
          continue;
        }
      }
      // A full answer to a Range request holds the whole file: it never
      // continues the bytes on disk.
      if (partial && connection->isHttp()) {
        // A 200 clears the flag, a 206 keeps it, and so does an error status such as 404.
        const int status = connection->responseCode();
        partial = !(status >= 200 && status < 300 && status != 206);
      }
      return {std::move(connection), partial};
    } catch (...) {
      // When checkLimit raises, the connection has already been closed, so this may close it a
      // second time.
      closeConn(*connection);
      throw;
    }
  }
}

}  // namespace dirizada::cache
