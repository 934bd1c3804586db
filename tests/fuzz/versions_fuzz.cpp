// Versions, intervals and constraints: the input's first line and the rest
// are parsed and compared against each other.

#include "dirizada/version/version.h"
#include "dirizada/version/version_constraint.h"
#include "dirizada/version/version_parse.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using dirizada::version::VersionConstraint;
  using dirizada::version::VersionParse;
  const std::string_view text = brod::fuzz::textOf(data, size);
  // Without a newline, find gives npos and min brings the cut back to the text's size, so first is
  // the whole input and second is empty. For "1.0\n2.0" the cut is 3, giving "1.0" and "2.0".
  const std::size_t cut = std::min(text.find('\n'), text.size());
  const std::string_view first = text.substr(0, cut);
  // cut + 1 skips the newline; with none it would pass the end, where substr throws.
  const std::string_view second = text.substr(std::min(cut + 1, text.size()));
  // The calls share one guard, so a throw from one skips those after it.
  brod::fuzz::refusalsAllowed([&] {
    dirizada::version::Version(std::string(first)).compare(dirizada::version::Version(std::string(second)));
    VersionParse::version(first);
    VersionParse::versionInterval(first);
    VersionParse::multiVersionInterval(first);
    VersionParse::ivyLatestSubRevisionInterval(first);
    const VersionConstraint constraints[] = {VersionParse::eagerVersionConstraint(first),
                                             VersionConstraint::apply(std::string(second))};
    constraints[0].generateString();
    constraints[1].parsed().isValid();
    constraints[0].compare(constraints[1]);
    VersionConstraint::merge(constraints);
  });
  return 0;
}
