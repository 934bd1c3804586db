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

#include "platform/failure.h"
#include "platform/http.h"

namespace dirizada::cache {

class ProtocolHandler {
 public:
  virtual ~ProtocolHandler() = default;
  /// An unsent connection for a URL of the handler's protocol.
  virtual std::unique_ptr<platform::UrlConnection> openConnection(const std::string& url) const = 0;
};

/// An entry that gives no handler factory: it stands for none it can make,
/// for one it may not make, or for something that is no factory. The type
/// name tells which ("java.lang.InstantiationException" by default).
class InstantiationFailure : public platform::Failure {
 public:
  explicit InstantiationFailure(std::optional<std::string> message,
                                std::string_view typeName = "java.lang.InstantiationException")
      : Failure(typeName, std::move(message)) {}
};

/// Entries by name ("dirizada.cache.protocol.MemHandler"), each making a
/// handler factory when a lookup first needs it.
class HandlerScope {
 public:
  /// Gives the handler for a protocol text; it may fail, and then no handler
  /// is used.
  using Factory = std::function<std::shared_ptr<const ProtocolHandler>(std::string_view protocol)>;
  /// Makes the entry's factory. An InstantiationFailure counts as no
  /// handler; any other failure reaches the caller of the lookup.
  using Entry = std::function<Factory()>;
  void add(std::string entryName, Entry entry);
  const Entry* find(std::string_view entryName) const;
  /// The scope searched after the caller's, the same for the whole process.
  static HandlerScope& process();

 private:
  mutable std::mutex guard_;
  std::map<std::string, Entry, std::less<>> entries_;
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

/// The custom handler for the URL's protocol (the text before its first ":",
/// or the whole text), looked up once per protocol and process: the first
/// scope that knows the entry name wins. An entry that gives no factory, or
/// a factory that fails, prints one line on stderr and counts as no handler.
std::shared_ptr<const ProtocolHandler> handlerFor(std::string_view url, const HandlerScopes& classLoaders);
/// The URL value; a text with neither a custom nor a built-in handler raises
/// a Failure of kMalformedUrlException.
UrlValue url(std::string_view text, const HandlerScopes& classLoaders = {});
/// "dirizada.cache.protocol." + the capitalised protocol + "Handler".
std::string handlerEntryName(std::string_view protocol);

}  // namespace dirizada::cache
