/*
 * Moves state across the module boundary: the launcher's values go into this copy's platform
 * stores before a call, the property store is compared with those same values after it, and an
 * exception is flattened into plain strings. The comparison keeps no baseline of its own, so it
 * must be given the ProcessState that was adopted.
 */
#include "brod/resolver_module/module_call.h"

#include <map>
#include <string>

#include "platform/env.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/properties.h"

namespace brod::resolver_module {

using resolver_interface::FailureValue;
using resolver_interface::ProcessState;
using resolver_interface::PropertyChanges;
using resolver_interface::PropertyEntry;

void adoptProcessState(const ProcessState& state) {
  // First, since the property store's seeds read the working directory.
  platform::adoptWorkingDirectory(state.workingDirectory);
  platform::adoptExecutablePath(state.executablePath);
  platform::adoptEnvironment({state.environment.begin(), state.environment.end()});
  std::map<std::string, platform::Properties::Entry> entries;
  for (const PropertyEntry& entry : state.properties) {
    // emplace keeps the first entry of a name; a later duplicate is ignored.
    entries.emplace(entry.name, platform::Properties::Entry{entry.value, entry.userSet});
  }
  platform::Properties::process().restore(entries);
}

PropertyChanges propertyChanges(const ProcessState& state) {
  std::map<std::string, platform::Properties::Entry> now = platform::Properties::process().snapshot();
  PropertyChanges changes;
  // Each name found is erased from the snapshot, so what is left after the loop is new. With a=1,
  // b=2 before and b=3, c=4 now, removed gets a, and set gets b=3, then c=4. Names must be unique
  // in the state: a repeated one would no longer be found and would count as removed.
  for (const PropertyEntry& before : state.properties) {
    auto after = now.find(before.name);
    if (after == now.end()) {
      changes.removed.push_back(before.name);
    } else {
      if (after->second != platform::Properties::Entry{before.value, before.userSet}) {
        changes.set.push_back({before.name, after->second.value, after->second.userSet});
      }
      now.erase(after);
    }
  }
  for (auto& [name, entry] : now) changes.set.push_back({name, std::move(entry.value), entry.userSet});
  return changes;
}

FailureValue failureValueOf(std::exception_ptr error) noexcept {
  try {
    std::vector<platform::FailureLink> chain = platform::failureChain(error);
    FailureValue value;
    value.failure = {std::move(chain.front().typeName), std::move(chain.front().message)};
    // Link 0 is the failure itself, so a chain of three links yields two causes.
    for (std::size_t index = 1; index < chain.size(); ++index) {
      value.causes.push_back({std::move(chain[index].typeName), std::move(chain[index].message)});
    }
    return value;
  } catch (...) {
    // Both texts fit the strings' inline buffers.
    return FailureValue{{"std::exception", "std::bad_alloc"}, {}};
  }
}

}  // namespace brod::resolver_module
