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
// The entry's form: a value "<kind> <state> <name>" for each input, where no
// state holds a space, then "file <path>" and its identity for each file.
// An entry of an earlier form has another first line and so never matches.
constexpr std::string_view kEntryKey = "no proxy, given these reads";
constexpr std::string_view kVariable = "variable";
constexpr std::string_view kProperty = "property";
constexpr std::string_view kFilePrefix = "file ";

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
    const std::string state = property ? propertyState(input.name) : variableState(input.name);
    values.push_back(std::string(property ? kProperty : kVariable) + ' ' + state + ' ' + input.name);
  }
  for (const resolver_interface::FileIdentity& file : reads.files) {
    values.push_back(std::string(kFilePrefix) + file.path);
    values.push_back(file.identity);
  }
  return values;
}

bool proxySetupEntryHolds(const CachedValues& values) {
  if (values.empty()) return false;
  for (std::size_t at = 0; at < values.size(); ++at) {
    const std::string_view value = values[at];
    if (value.starts_with(kFilePrefix)) {
      if (++at == values.size() || platform::fileIdentity(value.substr(kFilePrefix.size())) != values[at]) return false;
      continue;
    }
    const std::size_t kindEnd = value.find(' ');
    const std::size_t stateEnd = kindEnd == std::string_view::npos ? kindEnd : value.find(' ', kindEnd + 1);
    if (stateEnd == std::string_view::npos) return false;
    const std::string_view kind = value.substr(0, kindEnd);
    const std::string_view name = value.substr(stateEnd + 1);
    std::string now;
    if (kind == kVariable) {
      now = variableState(name);
    } else if (kind == kProperty) {
      now = propertyState(name);
    } else {
      return false;
    }
    if (now != value.substr(kindEnd + 1, stateEnd - kindEnd - 1)) return false;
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
