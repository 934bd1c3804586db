/*
 * Gathers the parameters of a connection request as a value and hands them to CacheUrl. apply
 * starts from default arguments, and the with-methods return changed copies, so a shared builder
 * can be varied without affecting its other users. connectionMaybePartial passes on the partial
 * flag, while connection serves callers that can only use a whole body and refuses a partial
 * answer.
 */
#include "dirizada/cache/connection_builder.h"

#include "dirizada/util/secret_mask.h"
#include "platform/failure.h"
#include "platform/record_text.h"

namespace dirizada::cache {
namespace {

// Copies the whole builder and replaces the one field named by the member pointer. Field is
// deduced from both the pointer and the value, so the two must have exactly the same type.
template <class Field>
ConnectionBuilder with(const ConnectionBuilder& builder, Field CacheUrl::Args::*field, Field value) {
  ConnectionBuilder copy = builder;
  copy.args.*field = std::move(value);
  return copy;
}

}  // namespace

ConnectionBuilder ConnectionBuilder::apply(std::string url) { return ConnectionBuilder().withUrl(std::move(url)); }

ConnectionBuilder ConnectionBuilder::withUrl(std::string value) const {
  ConnectionBuilder copy = *this;
  // Both URLs change together, since a builder describes a request that has not followed a
  // redirection; the value is moved only in its second use.
  copy.args.url0 = value;
  copy.args.initialUrl = std::move(value);
  return copy;
}
ConnectionBuilder ConnectionBuilder::withAuthentication(std::optional<util::Authentication> value) const {
  return with(*this, &CacheUrl::Args::authentication, std::move(value));
}
ConnectionBuilder ConnectionBuilder::withAlreadyDownloaded(std::int64_t value) const {
  return with(*this, &CacheUrl::Args::alreadyDownloaded, value);
}
ConnectionBuilder ConnectionBuilder::withFollowHttpToHttpsRedirections(bool value) const {
  return with(*this, &CacheUrl::Args::followHttpToHttpsRedirections, value);
}
ConnectionBuilder ConnectionBuilder::withFollowHttpsToHttpRedirections(bool value) const {
  return with(*this, &CacheUrl::Args::followHttpsToHttpRedirections, value);
}
ConnectionBuilder ConnectionBuilder::withAutoCredentials(std::vector<credentials::DirectCredentials> value) const {
  return with(*this, &CacheUrl::Args::autoCredentials, std::move(value));
}
ConnectionBuilder ConnectionBuilder::withMethod(std::string value) const {
  return with(*this, &CacheUrl::Args::method, std::move(value));
}
ConnectionBuilder ConnectionBuilder::withMaxRedirectionsOpt(std::optional<std::int32_t> value) const {
  return with(*this, &CacheUrl::Args::maxRedirectionsOpt, value);
}
ConnectionBuilder ConnectionBuilder::withClassLoaders(HandlerScopes value) const {
  return with(*this, &CacheUrl::Args::classLoaders, std::move(value));
}

std::pair<ConnectionPtr, bool> ConnectionBuilder::connectionMaybePartial() const {
  return CacheUrl::urlConnectionMaybePartial(args);
}

ConnectionPtr ConnectionBuilder::connection() const {
  auto [connection, partial] = connectionMaybePartial();
  if (partial) {
    // The connection is closed before the raise because the caller never receives it to close.
    CacheUrl::closeConn(*connection);
    throw platform::Failure("java.lang.AssertionError", "assertion failed");
  }
  return std::move(connection);
}

std::string ConnectionBuilder::toString() const {
  // Scopes are printed by a fixed word, so two of them show as two "HandlerScope" entries.
  std::vector<std::string> scopes(args.classLoaders.size(), "HandlerScope");
  return "ConnectionBuilder(" + util::maskUrlUserInfo(url()) + ", " + platform::textOf(args.authentication) + ", " +
         std::to_string(args.alreadyDownloaded) + ", " + platform::textOf(args.followHttpToHttpsRedirections) + ", " +
         platform::textOf(args.followHttpsToHttpRedirections) + ", " + platform::textOf(args.autoCredentials) + ", " +
         args.method + ", " + platform::textOf(args.maxRedirectionsOpt) + ", " + platform::textOf(scopes) + ")";
}

}  // namespace dirizada::cache
