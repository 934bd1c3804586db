/*
 * Turns a build file into YAML text, lays out errors that point into such a file, and fills
 * environment variables into a text. readBuildHeader reports misplaced or malformed header lines
 * through throwBuildHeaderError, which relies on formatError for the layout. interpolateEnvVars is
 * independent of the two and works on whatever text it is given.
 */
#include "brod/launcher/build_header.h"

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace brod::launcher {
namespace {

constexpr std::string_view kHeaderPrefix = "//|";

// Lower-case letters do not count, so "$home" is left as plain text.
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNamePart(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

// The length of a variable name at `at`: "$" alone, or [A-Z_][A-Z0-9_]*; 0 if none.
std::size_t nameLength(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == '$') return 1;
  if (!isNameStart(text[at])) return 0;
  std::size_t end = at + 1;
  while (end < text.size() && isNamePart(text[end])) ++end;
  return end - at;
}

}  // namespace

std::string BuildHeader::readBuildHeader(const std::filesystem::path& path, std::string_view fileName) {
  std::string content;
  try {
    content = platform::readUtf8File(path);
  } catch (const platform::IoFailure&) {
    std::exception_ptr cause = std::current_exception();
    throw platform::Failure(platform::kUncheckedIOException, platform::describe(cause), cause);
  }
  // The size test comes first because size() - 5 would wrap around for a shorter name.
  if (fileName.size() >= 5 && fileName.substr(fileName.size() - 5) == ".yaml") return content;

  std::string header;
  bool onlyHeaderSoFar = true;
  bool first = true;
  std::vector<std::string> lines = platform::readLines(content);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    if (line.rfind(kHeaderPrefix, 0) != 0) {
      onlyHeaderSoFar = false;
      continue;
    }
    int lineIndex = static_cast<int>(index);
    if (!onlyHeaderSoFar) {
      throwBuildHeaderError(fileName, lineIndex, line, "YAML header comments can only occur at the start of the file");
    }
    // A bare "//|" is allowed and stands for an empty YAML line, while "//|a" is refused.
    if (line.size() >= 4 && line.rfind("//| ", 0) != 0) {
      throwBuildHeaderError(fileName, lineIndex, line,
                            "YAML header comments must start with `//| ` with a newline separating "
                            "the `|` and the data on the right");
    }
    if (!first) header += '\n';
    first = false;
    // Only the four prefix characters go, so "//|   b: 2" yields "  b: 2" and the YAML indentation
    // survives.
    if (line.size() > 4) header += line.substr(4);
  }
  return header;
}

std::string BuildHeader::formatError(std::string_view fileName, int lineNumber, int column, std::string_view lineText,
                                     std::string_view message) {
  std::string text =
      "[error] " + std::string(fileName) + ":" + std::to_string(lineNumber) + ":" + std::to_string(column) + "\n";
  text += std::string(lineText) + "\n";
  // Column 3 gives two blanks and then the caret; columns of 1 or less put it at the line start.
  text += std::string(static_cast<std::size_t>(column > 1 ? column - 1 : 0), ' ') + "^\n";
  text += std::string(message);
  // The line comes from the file: it is quoted escaped, the caret kept under
  // its column.
  return platform::escapeLinesForMessage(text);
}

void BuildHeader::throwBuildHeaderError(std::string_view fileName, int lineIndex, std::string_view lineText,
                                        std::string_view message) {
  throw platform::Failure(platform::kRuntimeException, formatError(fileName, lineIndex + 1, 1, lineText, message));
}

std::string BuildHeader::interpolateEnvVars(std::string_view text,
                                            const std::map<std::string, std::string>& variables) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '$') {
      out += text[at++];
      continue;
    }
    std::string_view name;
    std::size_t next = at;
    // For "${AB}" at position 0 the name has length 2, the closing brace is found at 4 and
    // scanning resumes at 5. nameLength gives 0 beyond the end, so a trailing "$" is harmless
    // here.
    if (std::size_t braced = nameLength(text, at + 2); at + 1 < text.size() && text[at + 1] == '{' && braced > 0 &&
                                                       at + 2 + braced < text.size() && text[at + 2 + braced] == '}') {
      name = text.substr(at + 2, braced);
      // Skips the dollar sign, both braces and the name.
      next = at + 3 + braced;
    } else if (std::size_t bare = nameLength(text, at + 1); bare > 0) {
      // The longest possible name is taken: "$HOME_dir" looks up "HOME_" and leaves "dir" as text.
      name = text.substr(at + 1, bare);
      next = at + 1 + bare;
    } else {
      // A "$" that starts no name is kept, as in "$1", "${a}" or the unclosed "${AB".
      out += text[at++];
      continue;
    }
    if (name == "$") {
      out += '$';
    } else {
      auto found = variables.find(std::string(name));
      if (found == variables.end()) {
        throw platform::Failure(platform::kRuntimeException,
                                "Cannot interpolate missing env var '" + std::string(name) + "'");
      }
      // The value is not scanned again, so a "$" inside it stays literal.
      out += found->second;
    }
    at = next;
  }
  return out;
}

}  // namespace brod::launcher
