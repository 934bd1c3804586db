#include "dirizada/cache/connection_builder.h"

#include "dirizada/util/secret_mask.h"
#include "platform/failure.h"
#include "platform/record_text.h"

namespace dirizada::cache {
namespace {

template <class Field>
ConnectionBuilder with(const ConnectionBuilder& builder, Field ConnectionBuilder::*field, Field value) {
  ConnectionBuilder copy = builder;
  copy.*field = std::move(value);
  return copy;
}

}  // namespace

ConnectionBuilder ConnectionBuilder::apply(std::string url) {
  ConnectionBuilder builder;
  builder.url = std::move(url);
  return builder;
}

ConnectionBuilder ConnectionBuilder::withUrl(std::string value) const {
  return with(*this, &ConnectionBuilder::url, std::move(value));
}
ConnectionBuilder ConnectionBuilder::withAuthentication(std::optional<util::Authentication> value) const {
  return with(*this, &ConnectionBuilder::authentication, std::move(value));
}
ConnectionBuilder ConnectionBuilder::withAlreadyDownloaded(std::int64_t value) const {
  return with(*this, &ConnectionBuilder::alreadyDownloaded, value);
}
ConnectionBuilder ConnectionBuilder::withFollowHttpToHttpsRedirections(bool value) const {
  return with(*this, &ConnectionBuilder::followHttpToHttpsRedirections, value);
}
ConnectionBuilder ConnectionBuilder::withFollowHttpsToHttpRedirections(bool value) const {
  return with(*this, &ConnectionBuilder::followHttpsToHttpRedirections, value);
}
ConnectionBuilder ConnectionBuilder::withAutoCredentials(std::vector<credentials::DirectCredentials> value) const {
  return with(*this, &ConnectionBuilder::autoCredentials, std::move(value));
}
ConnectionBuilder ConnectionBuilder::withMethod(std::string value) const {
  return with(*this, &ConnectionBuilder::method, std::move(value));
}
ConnectionBuilder ConnectionBuilder::withMaxRedirectionsOpt(std::optional<std::int32_t> value) const {
  return with(*this, &ConnectionBuilder::maxRedirectionsOpt, value);
}
ConnectionBuilder ConnectionBuilder::withClassLoaders(HandlerScopes value) const {
  return with(*this, &ConnectionBuilder::classLoaders, std::move(value));
}

std::pair<ConnectionPtr, bool> ConnectionBuilder::connectionMaybePartial() const {
  CacheUrl::Args args;
  args.initialUrl = url;
  args.url0 = url;
  args.authentication = authentication;
  args.alreadyDownloaded = alreadyDownloaded;
  args.followHttpToHttpsRedirections = followHttpToHttpsRedirections;
  args.followHttpsToHttpRedirections = followHttpsToHttpRedirections;
  args.autoCredentials = autoCredentials;
  args.method = method;
  args.maxRedirectionsOpt = maxRedirectionsOpt;
  args.classLoaders = classLoaders;
  return CacheUrl::urlConnectionMaybePartial(std::move(args));
}

ConnectionPtr ConnectionBuilder::connection() const {
  auto [connection, partial] = connectionMaybePartial();
  if (partial) {
    CacheUrl::closeConn(*connection);
    throw platform::Failure("java.lang.AssertionError", "assertion failed");
  }
  return std::move(connection);
}

std::string ConnectionBuilder::toString() const {
  std::vector<std::string> scopes(classLoaders.size(), "HandlerScope");
  return "ConnectionBuilder(" + util::maskUrlUserInfo(url) + ", " + platform::textOf(authentication) + ", " +
         std::to_string(alreadyDownloaded) + ", " + platform::textOf(followHttpToHttpsRedirections) + ", " +
         platform::textOf(followHttpsToHttpRedirections) + ", " + platform::textOf(autoCredentials) + ", " + method +
         ", " + platform::textOf(maxRedirectionsOpt) + ", " + platform::textOf(scopes) + ")";
}

}  // namespace dirizada::cache
