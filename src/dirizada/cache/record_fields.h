#pragma once
// Texts of the field values that the file cache's record and the download
// engine's record both show in their text forms.

#include <memory>
#include <string>

#include "dirizada/cache/protocol_handlers.h"
#include "platform/concurrency.h"

namespace dirizada::cache {

/// "FixedThreadPool", or "null" for none.
std::string poolText(const std::shared_ptr<platform::FixedThreadPool>& pool);
/// "List(HandlerScope, …)", one entry per scope.
std::string handlerScopesText(const HandlerScopes& scopes);
/// The shortest text that reads back as the value, with ".0" on a whole number: "2.0", "1.5".
std::string doubleText(double value);

}  // namespace dirizada::cache
