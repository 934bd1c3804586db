#include "brod/client/launched_server.h"

#include <cstdint>
#include <sstream>

#include "platform/process.h"

namespace brod::client {

std::string identityText(std::string_view typeName, const void* object) {
  std::ostringstream text;
  text << typeName << "@" << std::hex << reinterpret_cast<std::uintptr_t>(object);
  return text.str();
}

std::string LaunchedServer::toString() const { return identityText("LaunchedServer", this); }

bool LaunchedServer::OsProcess::isAlive() { return process_->isAlive(); }

std::string LaunchedServer::OsProcess::toString() const {
  return "LaunchedServer.OsProcess{process=" + std::to_string(process_->pid()) + "}";
}

}  // namespace brod::client
