/*
 * Maps request paths onto files under a root directory, read afresh for each request. Checksums
 * are computed from the file itself, so a ".sha1" file on disk is never consulted.
 */
#include "support/maven_tree_server.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/digest.h"

namespace testing_support {

HttpTestServer::Handler mavenTreeHandler(std::filesystem::path root) {
  return [root = std::move(root)](const HttpRequest& request) {
    const std::string& path = request.target;
    if (path.find("..") != std::string::npos || !path.starts_with("/")) return HttpReply::withStatus(400);
    std::error_code error;
    if (path.ends_with(".sha1")) {
      // Drops the leading slash and the five-character suffix: "/a/b.jar.sha1" gives "a/b.jar".
      const std::filesystem::path file = root / path.substr(1, path.size() - 6);
      if (!std::filesystem::is_regular_file(file, error)) return HttpReply::withStatus(404);
      return HttpReply::ok(platform::toHex(platform::digestOfFile("SHA-1", file.string())));
    }
    // With its slash kept, the path would be absolute and replace root.
    const std::filesystem::path file = root / path.substr(1);
    if (!std::filesystem::is_regular_file(file, error)) return HttpReply::withStatus(404);
    std::ifstream in(file, std::ios::binary);
    return HttpReply::ok(std::string(std::istreambuf_iterator<char>(in), {}));
  };
}

}  // namespace testing_support
