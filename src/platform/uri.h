#pragma once
// URI references in the generic syntax: parsing with its component and
// host/port rules, reference resolution, and the ASCII form with non-ASCII
// characters percent-encoded. Shared by the connection set-up, repository
// strings and the proxy and credentials settings.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kUriSyntaxException = "java.net.URISyntaxException";

struct Uri {
  std::optional<std::string> scheme;
  /// The whole authority as written, present for "//..." references.
  std::optional<std::string> authority;
  std::optional<std::string> userInfo;
  /// Present when the authority is a server: a name, an IPv4 address or a
  /// bracketed IP literal (brackets kept).
  std::optional<std::string> host;
  /// -1 when none is given.
  int port = -1;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  /// Raises a Failure of kUriSyntaxException naming the first bad character:
  /// spaces, controls, "<>\"{}|\\^`", a stray "%", a bad port or IP literal.
  /// Non-ASCII characters are allowed as they are.
  static Uri parse(std::string_view text);
  /// None where parse raises.
  static std::optional<Uri> tryParse(std::string_view text);

  bool isAbsolute() const { return scheme.has_value(); }
  /// An absolute URI whose scheme-specific part does not start with "/" ("mailto:a@b").
  bool isOpaque() const { return scheme && !authority && !path.starts_with('/'); }
  /// This URI as a base, the reference resolved against it; an absolute
  /// reference is taken as it is, with its dot segments removed.
  Uri resolve(const Uri& reference) const;
  /// The text form, recomposed from the components.
  std::string toString() const;
  /// toString() with each non-ASCII character written as %XX of its UTF-8 bytes.
  std::string toAsciiString() const;

  bool operator==(const Uri&) const = default;
};

/// The URL without the user-info of its authority ("https://u:p@h/x" gives
/// "https://h/x"); a text that is no URI comes back unchanged.
std::string withoutUserInfo(std::string_view url);

}  // namespace platform
