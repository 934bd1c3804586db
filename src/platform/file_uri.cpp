/*
 * Converts between paths and "file:" URIs in both directions. Writing a URI makes the path
 * absolute, escapes it one code point at a time and looks at the file system to decide on a final
 * "/". Reading one checks the URI's form first, then decodes the escapes and passes the result to
 * the path syntax of the platform. A separate test tells whether decoding would alter the segments
 * that the text shows; fsPathFromFileUri does not run it, so a caller that cares must ask for it
 * beforehand.
 */
#include "platform/file_uri.h"

#include <cstring>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/fs_path_syntax.h"
#include "platform/text.h"

namespace platform {
namespace {

[[noreturn]] void refuse(std::string message) { throw Failure(kIllegalArgumentException, std::move(message)); }

// Gives -1 for anything but a hex digit, which the callers use to detect a malformed escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The characters a URI path may hold as they are: RFC 2396 pchar and "/",
// and any non-ASCII byte.
bool isPathChar(char c) {
  if (static_cast<unsigned char>(c) >= 0x80) return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating NUL of its string, so '\0' has to be ruled out first.
  return c != '\0' && std::strchr("-_.!~*'()/:@&=+$,;", c) != nullptr;
}

bool startsWithFileScheme(std::string_view uri) {
  if (uri.size() < 5 || uri[4] != ':') return false;
  for (std::size_t i = 0; i < 4; ++i) {
    // Setting bit 0x20 turns an ASCII capital into its small letter, so "FILE:" matches as well.
    if ((uri[i] | 0x20) != "file"[i]) return false;
  }
  return true;
}

// Whether a character goes into a file URI's path as %XX: ASCII controls,
// the space, the marks a URI path may not hold, and non-ASCII spaces and
// controls. Other non-ASCII characters stay as they are.
bool isEscapedInFileUri(char32_t c) {
  // NUL is caught here and so never reaches the strchr below, which would match it as the
  // terminator.
  if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return true;
  if (c < 0x80) return std::strchr("\"`\\#%<>?[]^{|}", static_cast<char>(c)) != nullptr;
  return isSpaceSeparator(c);
}

}  // namespace

std::string fileUriOfPath(std::string_view path) {
  const FsPath absolute = FsPath::parse(path).toAbsolute();
  // "/C:/Users/ann" for a Windows drive path; a network path keeps an empty
  // authority before its "//server", so that it reads back as that path.
  std::string text = path_syntax::uriPath(absolute.text());
  if (!text.starts_with('/')) text = "////" + text;
  std::string uri = "file:";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t position = 0; position < text.size();) {
    const std::size_t start = position;
    const std::optional<char32_t> codePoint = decodeCodePoint(text, position);
    // Bytes that do not decode may leave the position where it was; stepping over one byte keeps
    // the loop moving, and that byte is then escaped.
    if (position == start) ++position;
    const std::string_view bytes = std::string_view(text).substr(start, position - start);
    if (codePoint && !isEscapedInFileUri(*codePoint)) {
      uri += bytes;
      continue;
    }
    // Each byte of the character gets its own escape: U+0085 is C2 85 in UTF-8 and becomes
    // "%C2%85".
    for (const char byte : bytes) {
      uri += '%';
      uri += kHex[static_cast<unsigned char>(byte) >> 4];
      uri += kHex[static_cast<unsigned char>(byte) & 0xF];
    }
  }
  // The root already ends in "/", so it gets no second one.
  if (!uri.ends_with('/') && isDirectory(absolute.text())) uri += '/';
  return uri;
}

bool fileUriHidesPathStructure(std::string_view uri) {
  std::size_t start = 0;
  while (start <= uri.size()) {
    std::size_t end = uri.find('/', start);
    if (end == std::string_view::npos) end = uri.size();
    const std::string_view segment = uri.substr(start, end - start);
    if (segment.find('%') != std::string_view::npos) {
      std::string decoded;
      for (std::size_t i = 0; i < segment.size(); ++i) {
        // A malformed escape such as "%2" or "%zz" is kept as literal text here rather than
        // refused; fsPathFromFileUri is what rejects it.
        const int high = segment[i] == '%' && i + 2 < segment.size() ? hexValue(segment[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(segment[i + 2]) : -1;
        if (low >= 0) {
          decoded += static_cast<char>(high * 16 + low);
          i += 2;
        } else {
          decoded += segment[i];
        }
      }
      // Only segments containing "%" get this far, so a plainly written ".." is not reported,
      // while "%2e%2E" and "a%2Fb" are.
      if (decoded == "." || decoded == ".." || decoded.find_first_of("/\\") != std::string::npos) return true;
    }
    start = end + 1;
  }
  return false;
}

FsPath fsPathFromFileUri(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) refuse("URI is not absolute");
  if (!startsWithFileScheme(uri)) refuse("URI scheme is not \"file\"");
  std::string_view rest = uri.substr(colon + 1);
  if (rest.empty() || rest[0] != '/') refuse("URI is not hierarchical");
  // These searches run before decoding, so an escaped "%23" or "%3F" passes and becomes part of a
  // file name.
  if (rest.find('#') != std::string_view::npos) refuse("URI has a fragment component");
  if (rest.find('?') != std::string_view::npos) refuse("URI has a query component");
  if (rest.starts_with("//")) {
    const auto pathStart = rest.find('/', 2);
    if (pathStart != 2) refuse("URI has an authority component");
    rest.remove_prefix(2);
  }
  const auto indexOf = [&](std::size_t i) { return std::to_string(rest.data() - uri.data() + i); };
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '%') {
      const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
      const int low = high >= 0 ? hexValue(rest[i + 2]) : -1;
      if (low < 0) refuse("Malformed escape pair at index " + indexOf(i) + ": " + std::string(uri));
      const char decoded = static_cast<char>(high * 16 + low);
      if (decoded == '\0') refuse("Nul character not allowed");
      path += decoded;
      // Skips the two digits; the loop's own step passes the "%".
      i += 2;
    } else if (isPathChar(c)) {
      path += c;
    } else {
      refuse("Illegal character in path at index " + indexOf(i) + ": " + std::string(uri));
    }
  }
  return fsPathOfFileUriPath(path);
}

FsPath fsPathOfFileUriPath(std::string_view uriPath) { return FsPath::parse(path_syntax::pathOfUriPath(uriPath)); }

}  // namespace platform
