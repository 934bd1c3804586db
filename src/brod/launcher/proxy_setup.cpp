#include "brod/launcher/proxy_setup.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "brod/launcher/cached_computed_value.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace brod::launcher {
namespace {

using resolver_interface::ProcessInput;

constexpr std::string_view kProxySetupEntry = "proxy-setup";
// The entry's form: its values are triples of a kind, a name and a state.
// An entry of an earlier form has another first line and so never matches.
constexpr std::string_view kEntryKey = "no proxy, given what the set-up read";
constexpr std::string_view kVariable = "variable";
constexpr std::string_view kProperty = "property";
constexpr std::string_view kFile = "file";

// FNV-1a: a change of the value changes the digest. Not a secret's
// protection, only a key; the texts themselves are never kept.
std::string digestOf(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return platform::toHexString(hash);
}

bool isPassword(std::string_view name) { return name.ends_with(".proxyPassword"); }

// Unset differs from set to the empty text. A password only counts as
// given: its value chooses no file and no proxy, and it stays out of files.
std::string stateOf(std::string_view name, const std::optional<std::string>& value) {
  if (!value) return "unset";
  if (isPassword(name)) return "given";
  return digestOf(*value);
}

std::string variableState(std::string_view name) { return stateOf(name, platform::getEnv(name)); }

std::string propertyState(std::string_view name) { return stateOf(name, platform::Properties::process().get(name)); }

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

CachedValues proxySetupEntry(const resolver_interface::ProxySetupReads& reads) {
  if (reads.readEverything) return {};
  CachedValues values;
  for (const ProcessInput& input : reads.inputs) {
    const bool property = input.kind == ProcessInput::Kind::property;
    values.emplace_back(property ? kProperty : kVariable);
    values.push_back(input.name);
    values.push_back(property ? propertyState(input.name) : variableState(input.name));
  }
  for (const resolver_interface::FileIdentity& file : reads.files) {
    values.emplace_back(kFile);
    values.push_back(file.path);
    values.push_back(file.identity);
  }
  return values;
}

bool proxySetupEntryHolds(const CachedValues& values) {
  if (values.empty() || values.size() % 3 != 0) return false;
  for (std::size_t at = 0; at < values.size(); at += 3) {
    const std::string& kind = values[at];
    const std::string& name = values[at + 1];
    std::string now;
    if (kind == kVariable) {
      now = variableState(name);
    } else if (kind == kProperty) {
      now = propertyState(name);
    } else if (kind == kFile) {
      now = platform::fileIdentity(name);
    } else {
      return false;
    }
    if (now != values[at + 2]) return false;
  }
  return true;
}

void proxySetup(const std::filesystem::path& outputDirectory, const ProxySetupRun& run) {
  if (installsCredentialsCallback()) {
    run();
    return;
  }
  // Empty values (a set-up that set a proxy) never hold.
  cachedComputedValueIn(
      outputDirectory, kProxySetupEntry, kEntryKey,
      [&] {
        std::optional<resolver_interface::ProxySetupReads> reads = run();
        return reads ? proxySetupEntry(*reads) : CachedValues();
      },
      proxySetupEntryHolds);
}

}  // namespace brod::launcher
