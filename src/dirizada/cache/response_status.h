#pragma once
// The download error an HTTP answer stands for, before its body is stored:
// 404, 403, 401, 5xx, any other error status, and a redirect the set-up did
// not follow (their bodies are no artifact, so they are never written as one).

#include <optional>
#include <string>

#include "dirizada/cache/artifact_error.h"
#include "platform/http.h"

namespace dirizada::cache {

/// None for an answer whose body is the file (and for non-HTTP connections).
ArtifactErrorPtr responseStatusError(platform::UrlConnection& connection, const std::string& url);

}  // namespace dirizada::cache
