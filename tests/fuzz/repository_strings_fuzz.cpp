// Repository strings, one a line, as the default repository settings hand
// them over: every line read, and a repository's credentials never left in
// its root.

#include "dirizada/maven/maven_repository.h"
#include "dirizada/repository_parser.h"
#include "fuzz/fuzz_input.h"

namespace {

std::string_view authorityOf(std::string_view url) {
  const std::size_t start = url.find("://");
  if (start == std::string_view::npos) return {};
  url.remove_prefix(start + 3);
  return url.substr(0, url.find_first_of("/?#"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = dirizada::RepositoryParser::repositories0(brod::fuzz::linesOf(brod::fuzz::textOf(data, size)));
  if (!parsed.isSuccess()) return 0;
  for (const auto& repository : parsed.result().right()) {
    (void)repository->toString();
    const auto* maven = dynamic_cast<const dirizada::maven::MavenRepository*>(repository.get());
    if (maven && maven->fields().authentication && authorityOf(maven->root()).find('@') != std::string_view::npos) {
      __builtin_trap();
    }
  }
  return 0;
}
