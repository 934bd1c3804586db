#include "brod/launcher/proxy_setup.h"

#include <cstdint>
#include <optional>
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

// Where the settings file and the configuration store are (the homes, the
// platform's data directories), whether a proxy is already given, and the
// set-up's own switches. The set-up's test traces its reads against these.
constexpr std::string_view kVariables[] = {
    "DIRIZADA_MAVEN_HOME",
    "MAVEN_HOME",
    "VOZAZ_ODI_CONFIG",
    "DIRIZADA_JNI",
    // The platform's directories, one of which holds the configuration store.
    "HOME",
    "XDG_DATA_HOME",
    "XDG_CACHE_HOME",
    "XDG_CONFIG_HOME",
    "XDG_RUNTIME_DIR",
    // Windows asks PowerShell for them.
    "SystemRoot",
    "Path",
    "DIRIZADA_DIRECTORIES_POWERSHELL_DEBUG",
};
constexpr std::string_view kProperties[] = {
    "dirizada.maven.home",
    "maven.home",
    "user.home",
    "vozaz-odi.config",
    "dirizada.proxy-setup.debug",
    "dirizada.windows.disable-ffm",
    "dirizada.jni",
    "dirizada.jni.check.throw",
    "java.version",
    "os.name",
    "http.proxyProtocol",
    "https.proxyProtocol",
    "http.proxyHost",
    "https.proxyHost",
    "http.proxyPort",
    "https.proxyPort",
    "http.proxyUser",
    "https.proxyUser",
    "http.proxyPassword",
    "https.proxyPassword",
    "http.nonProxyHosts",
    "jdk.http.auth.tunneling.disabledSchemes",
};
constexpr ProxySetupInputs kInputs{kVariables, kProperties};

bool isPassword(std::string_view name) { return name.ends_with(".proxyPassword"); }

void addSetting(StateDigest& digest, std::string_view name, const std::optional<std::string>& value) {
  digest.add(name);
  // Unset differs from set to the empty text. A password only counts as
  // given: its value chooses no file and no proxy, and it stays out of files.
  digest.add(!value ? "unset" : isPassword(name) ? "given" : "=" + *value);
}

// A proxy host with a user makes the set-up install a credentials callback
// in the module, which no cache file can stand for.
bool installsCredentialsCallback() {
  const auto& properties = platform::Properties::process();
  for (std::string_view protocol : {"http", "https"}) {
    const std::string prefix(protocol);
    if (properties.get(prefix + ".proxyHost") && properties.get(prefix + ".proxyUser")) return true;
  }
  return false;
}

}  // namespace

const ProxySetupInputs& proxySetupInputs() { return kInputs; }

std::string proxySetupKey() {
  StateDigest digest;
  for (std::string_view name : kInputs.variables) addSetting(digest, name, platform::getEnv(name));
  const auto& properties = platform::Properties::process();
  for (std::string_view name : kInputs.properties) addSetting(digest, name, properties.get(name));
  return "no proxy " + digest.hex();
}

void proxySetup(const std::filesystem::path& outputDirectory) {
  if (installsCredentialsCallback()) {
    proxySetupInModule();
    return;
  }
  // Values: each file the set-up read, then its identity; empty when the
  // set-up set a proxy, which never counts as valid.
  cachedComputedValueIn(
      outputDirectory, kProxySetupEntry, proxySetupKey(),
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
