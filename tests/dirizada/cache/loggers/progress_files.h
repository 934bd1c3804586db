#pragma once
// The files the terminal tests download, shared by the test and its helper.

#include <string>
#include <vector>

namespace testing_support {

inline std::vector<std::string> progressFilePaths() {
  return {"/maven2/org/example/progress-core/1.0/progress-core-1.0.jar",
          "/maven2/org/example/progress-core/1.0/progress-core-1.0.pom", "/maven2/org/example/tiny/2.1/tiny-2.1.jar"};
}

/// Each file's body: as many bytes as its path has characters.
inline std::string progressFileBody(const std::string& path) { return std::string(path.size(), 'x'); }

}  // namespace testing_support
