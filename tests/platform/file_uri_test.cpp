/*
 * Checks how file URIs become local paths, which URIs are refused, and which escapes would change
 * the path's structure once decoded.
 */
#include "platform/file_uri.h"

#include <gtest/gtest.h>

#include "support/failure_text.h"

namespace platform {
namespace {

TEST(FileUri, NamesTheLocalPath) {
  // Escapes decode to raw bytes, so "%C3%A9" becomes two bytes. The scheme is matched in either
  // case, and a trailing slash is dropped except for the root.
  const std::pair<const char*, const char*> cases[] = {
      {"file:///tmp/x", "/tmp/x"}, {"file:/tmp/x", "/tmp/x"}, {"FILE:///a%20b/%C3%A9", "/a b/\xC3\xA9"},
      {"file:///dir/", "/dir"},    {"file:///", "/"},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(fsPathFromFileUri(uri).text(), path) << uri;
}

TEST(FileUri, TellsWhenEscapesChangeThePathsShape) {
  // True is expected where decoding yields a separator or a "." or ".." name:
  // "1%2F..%2F..%2Foutside" is one name as written but four once decoded. "...%2E" becomes "....",
  // an ordinary name, and the malformed "%zz" gives false, not an error.
  const std::pair<const char*, bool> cases[] = {
      {"file:///repo/a/1.0/a-1.0.jar", false},
      {"file:///repo/a%20b/x", false},
      {"file:///repo/../x", false},  // as written, for the path's own rules to judge
      {"file:///repo/%2E%2E/x", true},
      {"file:///repo/.%2e/x", true},
      {"file:///repo/%2e/x", true},
      {"file:///repo/1%2F..%2F..%2Foutside/x", true},
      {"file:///repo/a%2fb", true},
      {"file:///repo/a%5Cb", true},
      {"file:///repo/...%2E", false},
      {"file:///repo/%zz/x", false},
  };
  for (const auto& [uri, hides] : cases) EXPECT_EQ(fileUriHidesPathStructure(uri), hides) << uri;
}

TEST(FileUri, RefusesWhatNamesNoLocalPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/x", "URI is not absolute"},
      {"http://host/x", "URI scheme is not \"file\""},
      {"file:x", "URI is not hierarchical"},
      {"file://host/x", "URI has an authority component"},
      {"file:///x?q", "URI has a query component"},
      {"file:///x#f", "URI has a fragment component"},
      {"file:///a b", "Illegal character in path at index 9: file:///a b"},
      {"file:///a%2", "Malformed escape pair at index 9: file:///a%2"},
      {"file:///a%00", "Nul character not allowed"},
  };
  for (const auto& [uri, message] : cases) {
    EXPECT_EQ(testing_support::failureText([&] { fsPathFromFileUri(uri); }),
              "java.lang.IllegalArgumentException: " + std::string(message))
        << uri;
  }
}

}  // namespace
}  // namespace platform
