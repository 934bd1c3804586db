#include "dirizada/util/colored_output.h"

#include <optional>
#include <string>

#include "platform/env.h"
#include "platform/text.h"

namespace dirizada::util {

bool coloredOutput() {
  if (platform::getEnv("INSIDE_EMACS")) return false;
  if (std::optional<std::string> progress = platform::getEnv("DIRIZADA_PROGRESS")) {
    // No non-ASCII character lower-cases onto these words' letters, so ASCII
    // folding decides exactly as the full lower-case mapping would.
    auto is = [&](std::string_view word) { return platform::equalsIgnoringAsciiCase(*progress, word); };
    if (is("true") || is("enable") || is("1")) return true;
    if (is("false") || is("disable") || is("0")) return false;
  }
  return !platform::getEnv("DIRIZADA_NO_TERM");
}

}  // namespace dirizada::util
