/*
 * Turns one repository string into a repository, trying the local names first and the shared
 * parser second. The base address of the shared parser's result is then tested as a URL; one that
 * is malformed may still pass as a file path. For a real URL, user-info is split off, and the
 * repository is rebuilt with a bare root and separate credentials. Maven and Ivy repositories take
 * the same route but differ in where the address is stored: a root, or the constant start of a
 * pattern.
 */
#include "dirizada/platform_repository_parser.h"

#include <algorithm>
#include <optional>

#include "dirizada/cache/protocol_handlers.h"
#include "dirizada/ivy/ivy_repository.h"
#include "dirizada/local_repositories.h"
#include "dirizada/maven/maven_repository.h"
#include "dirizada/util/secret_mask.h"
#include "platform/failure.h"
#include "platform/file_uri.h"
#include "platform/fs.h"
#include "platform/http.h"
#include "platform/text.h"

namespace dirizada {
namespace {

// The parts of an absolute URL as the connection layer reads them.
struct UrlParts {
  std::string scheme;
  std::optional<std::string> userInfo;
  /// Host and port, as written.
  std::string hostAndPort;
  /// Path and query.
  std::string file;

  /// The URL without user-info and fragment.
  std::string baseUrl() const { return scheme + "://" + hostAndPort + file; }
};

// Splits without validating, so it is meant for an address already accepted as a URL. Authority
// "u:p@host:8080" followed by "/repo?x#y" gives user-info "u:p", hostAndPort "host:8080" and file
// "/repo?x".
UrlParts partsOf(std::string_view url) {
  UrlParts parts;
  const std::size_t colon = url.find(':');
  parts.scheme = platform::toLowerAscii(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 1);
  // The fragment goes first, so that a slash, question mark or at sign inside it cannot be taken
  // for part of the address.
  rest = rest.substr(0, rest.find('#'));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    // Limiting the search to the authority keeps an at sign in the path or query from being read
    // as user-info.
    const std::size_t end = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    const std::size_t at = authority.find('@');
    // Two at signs: neither part counts as user-info.
    if (at != std::string_view::npos && at == authority.rfind('@')) {
      parts.userInfo = std::string(authority.substr(0, at));
      parts.hostAndPort = std::string(authority.substr(at + 1));
    } else {
      parts.hostAndPort = std::string(authority);
    }
  }
  parts.file = std::string(rest);
  return parts;
}

std::string baseAddress(const core::Repository& repository) {
  if (const auto* maven = dynamic_cast<const maven::MavenRepository*>(&repository)) return maven->root();
  // The reference cast throws std::bad_cast for a repository that is neither Maven nor Ivy.
  return dynamic_cast<const ivy::IvyRepository&>(repository).pattern().constStart();
}

// The repository with the URL's user-info moved into its credentials.
RepositoryPtr withCredentials(const RepositoryPtr& repository, const UrlParts& url) {
  // Only the first colon separates: "u:a:b" gives user "u" and password "a:b". Without a colon
  // there is no password, while "u:" gives an empty one. The caller must have checked that
  // user-info is present.
  const std::size_t colon = url.userInfo->find(':');
  std::optional<std::string> password;
  if (colon != std::string::npos) password = url.userInfo->substr(colon + 1);
  // The comparison with "http" also holds for an address written "HTTP", because partsOf
  // lower-cased the scheme.
  const util::Authentication authentication(url.userInfo->substr(0, colon), std::move(password), {}, false,
                                            std::nullopt, url.scheme != "http", false, {});
  if (const auto* maven = dynamic_cast<const maven::MavenRepository*>(repository.get())) {
    maven::MavenRepository::Fields fields = maven->fields();
    fields.root = url.baseUrl();
    fields.authentication = authentication;
    return maven::MavenRepository::apply(std::move(fields));
  }
  const auto& ivyRepository = dynamic_cast<const ivy::IvyRepository&>(*repository);
  const auto& chunks = ivyRepository.pattern().chunks();
  // Every leading constant chunk is dropped, since the base URL replaces that whole stretch. The
  // chunks from the first variable one onwards are kept unchanged.
  const auto rest = std::find_if(chunks.begin(), chunks.end(), [](const auto& chunk) { return !chunk.asConst(); });
  ivy::Pattern::Chunks pattern{ivy::Pattern::Chunk::Const{url.baseUrl()}};
  pattern.insert(pattern.end(), rest, chunks.end());
  ivy::IvyRepository::Fields fields = ivyRepository.fields();
  fields.pattern = ivy::Pattern(std::move(pattern));
  fields.authentication = authentication;
  return ivy::IvyRepository::apply(std::move(fields));
}

std::optional<RepositoryPtr> localRepository(std::string_view text) {
  if (text == "ivy2local" || text == "ivy2Local") return LocalRepositories::ivy2Local();
  if (text == "ivy2cache" || text == "ivy2Cache") return LocalRepositories::Dangerous::ivy2Cache();
  if (text == "m2Local" || text == "m2local") return LocalRepositories::Dangerous::maven2Local();
  return std::nullopt;
}

}  // namespace

util::Either<std::string, RepositoryPtr> PlatformRepositoryParser::repository(std::string_view text) {
  // Local names are tested before the shared parser, so they never reach the URL checks below.
  if (auto local = localRepository(text)) return util::Right(std::move(*local));
  auto parsed = SharedRepositoryParser::repository(text);
  if (parsed.isLeft()) return parsed;
  const RepositoryPtr repository = parsed.right();
  const std::string base = baseAddress(*repository);
  try {
    // Called only for its failure; the result is not used.
    cache::url(base);
  } catch (const platform::Failure& failure) {
    // Just the malformed-address failure is turned into an error text; others pass to the caller.
    if (failure.typeName() != platform::kMalformedUrlException) throw;
    std::string message = "Error parsing URL " + util::maskUrlUserInfo(base);
    if (failure.message()) message += " (" + util::maskUrlUserInfo(*failure.message()) + ")";
    // Without a slash the base is not considered as a path either, so a mistyped keyword is
    // reported instead of being looked up in the working directory.
    if (base.find('/') == std::string::npos) return util::Left(std::move(message));
    const std::string path = platform::absolutePath(base);
    // A path that does not exist is accepted; only an existing non-directory is refused.
    if (platform::exists(path) && !platform::isDirectory(path)) {
      return util::Left(message + ", and " + util::maskUrlUserInfo(base) + " not a directory");
    }
    // A directory path: kept as written, and it carries no user-info.
    return util::Right(repository);
  }
  const UrlParts url = partsOf(base);
  if (!url.userInfo) return util::Right(repository);
  return util::Right(withCredentials(repository, url));
}

}  // namespace dirizada
