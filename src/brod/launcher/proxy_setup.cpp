#include "brod/launcher/proxy_setup.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "brod/launcher/cached_computed_value.h"
#include "brod/launcher/resolver_module.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace brod::launcher {
namespace {

constexpr std::string_view kProxySetupEntry = "proxy-setup";

// FNV-1a over length-prefixed texts: a change of any entry changes the key.
// Not a secret's protection, only a key; the texts themselves are never kept.
class StateDigest {
 public:
  void add(std::string_view text) {
    mix(std::to_string(text.size()) + ":");
    mix(text);
  }
  std::string hex() const { return platform::toHexString(hash_); }

 private:
  void mix(std::string_view text) {
    for (unsigned char c : text) {
      hash_ ^= c;
      hash_ *= 1099511628211ull;
    }
  }
  std::uint64_t hash_ = 14695981039346656037ull;
};

// Shell bookkeeping that differs between two launches of the same command
// (the caller's path in "_", nesting depth, previous directory) and that the
// set-up never reads; keying on it would load the module on every new caller.
bool isShellBookkeeping(std::string_view name) { return name == "_" || name == "SHLVL" || name == "OLDPWD"; }

std::string processStateKey() {
  StateDigest digest;
  for (const auto& [name, value] : platform::environment()) {
    if (isShellBookkeeping(name)) continue;
    digest.add(name);
    digest.add(value);
  }
  for (const auto& [name, entry] : platform::Properties::process().snapshot()) {
    digest.add(name);
    digest.add(entry.value);
    digest.add(entry.userSet ? "set" : "seed");
  }
  return "no proxy " + digest.hex();
}

}  // namespace

void proxySetup(const std::filesystem::path& outputDirectory) {
  // Values: each file the set-up read, then its identity; empty when the
  // set-up set a proxy, which never counts as valid.
  cachedComputedValueIn(
      outputDirectory, kProxySetupEntry, processStateKey(),
      [] {
        CachedValues values;
        if (auto inputs = proxySetupInModule()) {
          for (const resolver_interface::FileIdentity& input : *inputs) {
            values.push_back(input.path);
            values.push_back(input.identity);
          }
        }
        return values;
      },
      [](const CachedValues& values) {
        if (values.empty() || values.size() % 2 != 0) return false;
        for (std::size_t at = 0; at < values.size(); at += 2) {
          if (platform::fileIdentity(values[at]) != values[at + 1]) return false;
        }
        return true;
      });
}

}  // namespace brod::launcher
