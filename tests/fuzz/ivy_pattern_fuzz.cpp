// Ivy pattern texts of repository strings: read, properties resolved, the
// default layout put in and a module's variables filled in. A pattern's
// syntax reads back to the same syntax.

#include "dirizada/ivy/properties_pattern.h"
#include "fuzz/fuzz_input.h"

namespace {

using dirizada::ivy::Pattern;
using dirizada::ivy::PropertiesPattern;

std::optional<Pattern> patternOf(std::string_view text) {
  const auto parsed = PropertiesPattern::parse(text);
  if (parsed.isLeft()) return std::nullopt;
  const auto pattern = parsed.right().substituteProperties({});
  if (pattern.isLeft()) return std::nullopt;
  return pattern.right();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<Pattern> pattern = patternOf(brod::fuzz::textOf(data, size));
  if (!pattern) return 0;
  const std::optional<Pattern> again = patternOf(pattern->string());
  if (!again || again->string() != pattern->string()) __builtin_trap();

  const Pattern layout = pattern->substituteDefault();
  (void)layout.toString();
  (void)layout.stripPrefix("file:").addPrefix("https://host/");
  (void)layout.substituteVariables({{"organisation", "org"},
                                    {"orgPath", "o/r/g"},
                                    {"module", "m"},
                                    {"revision", "1.0"},
                                    {"type", "jar"},
                                    {"artifact", "m"},
                                    {"ext", "jar"},
                                    {"classifier", ".."}});
  return 0;
}
