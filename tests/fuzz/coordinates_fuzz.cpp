// The coordinate check: the input is one organisation, name or version. An
// accepted value, trimmed, put into a file: repository's paths as a
// directory and a file name and decoded as the file: handler decodes it,
// stays below the repository's root; the two ways of asking agree.

#include <string>
#include <string_view>

#include "dirizada/core/validation.h"
#include "dirizada/util/percent_decoding.h"
#include "fuzz/fuzz_input.h"
#include "platform/file_uri.h"

namespace {

/// Whether the path, "/" first, names a place below its first element once
/// "." and ".." are taken as the file system takes them.
bool staysBelowFirstElement(std::string_view path) {
  std::size_t depth = 0;
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view element = path.substr(start, end - start);
    if (element == "..") {
      if (depth <= 1) return false;
      --depth;
    } else if (!element.empty() && element != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using dirizada::core::Validation;
  const std::string_view value = brod::fuzz::textOf(data, size);
  const bool valid = Validation::isValid(value);
  if (valid != Validation::validateCoordinate(value, "version").isRight()) __builtin_trap();
  if (!valid) return 0;
  // Coordinates are trimmed once checked, of blanks and controls alike.
  std::string_view kept = value;
  while (!kept.empty() && static_cast<unsigned char>(kept.front()) <= 0x20) kept.remove_prefix(1);
  while (!kept.empty() && static_cast<unsigned char>(kept.back()) <= 0x20) kept.remove_suffix(1);
  const std::string decoded = dirizada::util::percentDecoded(kept);
  if (decoded == ".." || decoded.find_first_of("/\\") != std::string::npos) __builtin_trap();
  for (char c : decoded) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
  }
  const std::string url = "file:///repo/org/" + std::string(kept) + "/" + std::string(kept) + ".pom";
  brod::fuzz::refusalsAllowed([&] {
    if (!staysBelowFirstElement(platform::fsPathFromFileUri(url).text())) __builtin_trap();
  });
  return 0;
}
