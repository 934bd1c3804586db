#pragma once
// URL values: the connection opener for a URL text, built-in for http:,
// https: and "file:", or a custom handler found by name. Custom handlers are
// factories registered under a name in a lookup scope; the lookup goes
// through the scopes a caller gives, then the process-wide scope, and its
// result is kept per protocol for the life of the process. The system as
// delivered registers none.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"

namespace dirizada::cache {

class ProtocolHandler {
 public:
  virtual ~ProtocolHandler() = default;
  /// An unsent connection for a URL of the handler's protocol.
  virtual std::unique_ptr<platform::UrlConnection> openConnection(const std::string& url) const = 0;
};

/// Handler factories by entry name ("dirizada.cache.protocol.MemHandler").
/// A factory gets the protocol text; it may fail, and then no handler is used.
class HandlerScope {
 public:
  using Factory = std::function<std::shared_ptr<const ProtocolHandler>(std::string_view protocol)>;
  void add(std::string entryName, Factory factory);
  const Factory* find(std::string_view entryName) const;
  /// The scope searched after the caller's, the same for the whole process.
  static HandlerScope& process();

 private:
  mutable std::mutex guard_;
  std::map<std::string, Factory, std::less<>> factories_;
};

using HandlerScopes = std::vector<std::shared_ptr<const HandlerScope>>;

/// A URL with the way to open connections for it.
class UrlValue {
 public:
  const std::string& text() const { return text_; }
  std::unique_ptr<platform::UrlConnection> openConnection() const;

 private:
  friend UrlValue url(std::string_view text, const HandlerScopes& classLoaders);
  UrlValue(std::string text, std::shared_ptr<const ProtocolHandler> handler)
      : text_(std::move(text)), handler_(std::move(handler)) {}
  std::string text_;
  std::shared_ptr<const ProtocolHandler> handler_;
};

/// The custom handler for the URL's protocol (the text before its first ":"),
/// looked up once per protocol and process. A factory that fails prints one
/// line on stderr and counts as no handler.
std::shared_ptr<const ProtocolHandler> handlerFor(std::string_view url, const HandlerScopes& classLoaders);
/// The URL value; a text with neither a custom nor a built-in handler raises
/// a Failure of kMalformedUrlException.
UrlValue url(std::string_view text, const HandlerScopes& classLoaders = {});
/// "dirizada.cache.protocol." + the capitalised protocol + "Handler".
std::string handlerEntryName(std::string_view protocol);

}  // namespace dirizada::cache
