#pragma once
// Serves a Maven repository tree from disk (Debian's /usr/share/maven-repo,
// say) as a published repository has it: each file at its path, and beside
// it the ".sha1" file of its SHA-1. Every other request, and any path with
// "..", gets 404 or 400.

#include <filesystem>

#include "support/http_test_server.h"

namespace testing_support {

/// Debian's Maven repository.
inline const std::filesystem::path kSystemMavenRepository = "/usr/share/maven-repo";

/// A handler for HttpTestServer that serves the tree under `root`.
HttpTestServer::Handler mavenTreeHandler(std::filesystem::path root);

}  // namespace testing_support
