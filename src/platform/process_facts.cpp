// The process facts a module carrying its own copy of this layer adopts from
// its host; without an adoption the system's answer.

#include "platform/adopted.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/input_trace.h"
#include "platform/process.h"
#include "platform/system_facts.h"

namespace platform {
namespace {
Adopted<std::map<std::string, std::string>> adoptedEnvironment;
Adopted<std::string> adoptedWorkingDirectory;
Adopted<std::string> adoptedExecutablePath;
}  // namespace

void adoptEnvironment(std::map<std::string, std::string> variables) { adoptedEnvironment.adopt(std::move(variables)); }

std::optional<std::string> getEnv(std::string_view name) {
  InputTrace::noteVariable(name);
  if (const auto* adopted = adoptedEnvironment.get()) {
    if (auto found = adopted->find(std::string(name)); found != adopted->end()) return found->second;
    // Where names match in any case, the host's environment is searched as
    // the system would search it: Wine, for one, spells Path "PATH".
    for (const auto& [variable, value] : *adopted) {
      if (system::sameVariableName(variable, name)) return value;
    }
    return std::nullopt;
  }
  return system::variable(name);
}

std::map<std::string, std::string> environment() {
  InputTrace::noteEverything();
  if (const auto* adopted = adoptedEnvironment.get()) return *adopted;
  return system::variables();
}

const std::string& workingDirectory() {
  static const std::string directory = [] {
    if (const std::string* adopted = adoptedWorkingDirectory.get()) return *adopted;
    return system::workingDirectory();
  }();
  return directory;
}

void adoptWorkingDirectory(std::string path) { adoptedWorkingDirectory.adopt(std::move(path)); }

void adoptExecutablePath(std::string path) { adoptedExecutablePath.adopt(std::move(path)); }

std::string executablePath() {
  if (const std::string* adopted = adoptedExecutablePath.get()) return *adopted;
  return system::executablePath();
}

}  // namespace platform
