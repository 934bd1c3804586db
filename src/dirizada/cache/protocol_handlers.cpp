/*
 * Finds the way to open a connection for a URL. url() asks handlerFor for a custom handler, which
 * answers from the process-wide cache or runs lookUp through the scopes; without a handler, only
 * http, https and file pass. The cache keeps null results too and is keyed by protocol alone, so
 * scopes given or entries added after a protocol's first finished lookup change nothing for it.
 */
#include "dirizada/cache/protocol_handlers.h"

#include <cstdio>

#include "platform/failure.h"

namespace dirizada::cache {
namespace {

struct HandlerCache {
  std::mutex guard;
  std::map<std::string, std::shared_ptr<const ProtocolHandler>, std::less<>> handlers;
};

HandlerCache& handlerCache() {
  static HandlerCache cache;
  return cache;
}

// "<what>: <failure>", and " (<message>)" when the failure has a message.
void reportFailure(const std::string& what, const std::exception_ptr& failure) {
  const std::optional<std::string> message = platform::messageOf(failure);
  const std::string line =
      what + ": " + platform::describe(failure) + (message ? " (" + *message + ")" : std::string()) + "\n";
  std::fputs(line.c_str(), stderr);
}

std::shared_ptr<const ProtocolHandler> lookUp(std::string_view protocol, const HandlerScopes& classLoaders) {
  const std::string entryName = handlerEntryName(protocol);
  const HandlerScope::Entry* entry = nullptr;
  for (const auto& scope : classLoaders) {
    if (scope && (entry = scope->find(entryName))) break;
  }
  if (!entry) entry = HandlerScope::process().find(entryName);
  if (!entry) return nullptr;
  HandlerScope::Factory factory;
  // Only this failure type is absorbed; another one leaves handlerFor before its emplace, so
  // nothing is cached and the next call looks again.
  try {
    factory = (*entry)();
  } catch (const InstantiationFailure&) {
    reportFailure("Cannot instantiate " + entryName, std::current_exception());
    return nullptr;
  }
  try {
    return factory(protocol);
  } catch (...) {
    reportFailure("Cannot get handler for " + std::string(protocol) + " from " + entryName, std::current_exception());
    return nullptr;
  }
}

}  // namespace

void HandlerScope::add(std::string entryName, Entry entry) {
  std::lock_guard lock(guard_);
  // emplace keeps the first entry added under a name. Map nodes stay in place when others are
  // added, so the pointer find returns stays valid after its lock is released.
  entries_.emplace(std::move(entryName), std::move(entry));
}

const HandlerScope::Entry* HandlerScope::find(std::string_view entryName) const {
  std::lock_guard lock(guard_);
  const auto it = entries_.find(entryName);
  return it == entries_.end() ? nullptr : &it->second;
}

HandlerScope& HandlerScope::process() {
  static HandlerScope scope;
  return scope;
}

std::string handlerEntryName(std::string_view protocol) {
  std::string capitalised(protocol);
  // Changes ASCII letters only, whatever the locale: "mem" gives
  // "dirizada.cache.protocol.MemHandler", and an empty protocol stays empty.
  if (!capitalised.empty() && capitalised[0] >= 'a' && capitalised[0] <= 'z') capitalised[0] -= 'a' - 'A';
  return "dirizada.cache.protocol." + capitalised + "Handler";
}

std::shared_ptr<const ProtocolHandler> handlerFor(std::string_view url, const HandlerScopes& classLoaders) {
  // Without a colon, find gives npos and substr then takes the whole text.
  const std::string_view protocol = url.substr(0, url.find(':'));
  auto& cache = handlerCache();
  {
    std::lock_guard lock(cache.guard);
    if (const auto it = cache.handlers.find(protocol); it != cache.handlers.end()) return it->second;
  }
  // Runs unlocked, so an entry or factory may itself call handlerFor without deadlock; two threads
  // can therefore look up the same protocol at once.
  std::shared_ptr<const ProtocolHandler> found = lookUp(protocol, classLoaders);
  std::lock_guard lock(cache.guard);
  // The first lookup to finish decides for the rest of the process.
  return cache.handlers.emplace(std::string(protocol), std::move(found)).first->second;
}

UrlValue url(std::string_view text, const HandlerScopes& classLoaders) {
  std::shared_ptr<const ProtocolHandler> handler = handlerFor(text, classLoaders);
  const std::size_t colon = text.find(':');
  if (!handler) {
    if (colon == std::string_view::npos) throw platform::Failure(platform::kMalformedUrlException, "no protocol");
    const std::string_view scheme = text.substr(0, colon);
    if (scheme != "http" && scheme != "https" && scheme != "file") {
      throw platform::Failure(platform::kMalformedUrlException, "unknown protocol: " + std::string(scheme));
    }
  }
  return UrlValue(std::string(text), std::move(handler));
}

std::unique_ptr<platform::UrlConnection> UrlValue::openConnection() const {
  if (handler_) return handler_->openConnection(text_);
  if (text_.starts_with("file:")) return platform::openFileConnection(text_);
  // Only http and https get here, since url() lets no other scheme but file through without a
  // handler.
  return platform::openHttpConnection(text_);
}

}  // namespace dirizada::cache
