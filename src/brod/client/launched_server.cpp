/*
 * Gives daemon handles their log text and answers liveness from the wrapped platform process.
 */
#include "brod/client/launched_server.h"

#include <cstdint>

#include "platform/process.h"
#include "platform/text.h"

namespace brod::client {

std::string identityText(std::string_view typeName, const void* object) {
  return std::string(typeName) + "@" + platform::toHexString(reinterpret_cast<std::uintptr_t>(object));
}

std::string LaunchedServer::toString() const { return identityText("LaunchedServer", this); }

// The pointer is dereferenced unchecked here and in toString(), so an OsProcess must be built with
// a non-null process.
bool LaunchedServer::OsProcess::isAlive() { return process_->isAlive(); }

std::string LaunchedServer::OsProcess::toString() const {
  return "LaunchedServer.OsProcess{process=" + std::to_string(process_->pid()) + "}";
}

}  // namespace brod::client
