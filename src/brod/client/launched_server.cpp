#include "brod/client/launched_server.h"

#include <cstdint>
#include <cstdio>

#include "platform/process.h"

namespace brod::client {

// Without iostreams: setting up their locale costs a warm run more than all
// the launcher's own formatting.
std::string identityText(std::string_view typeName, const void* object) {
  char address[2 * sizeof(std::uintptr_t) + 1];
  std::snprintf(address, sizeof address, "%jx", static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(object)));
  return std::string(typeName) + "@" + address;
}

std::string LaunchedServer::toString() const { return identityText("LaunchedServer", this); }

bool LaunchedServer::OsProcess::isAlive() { return process_->isAlive(); }

std::string LaunchedServer::OsProcess::toString() const {
  return "LaunchedServer.OsProcess{process=" + std::to_string(process_->pid()) + "}";
}

}  // namespace brod::client
