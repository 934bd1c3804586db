// Path parsing: a text as an absolute path, a relative path, a sub-path, or
// either joined onto a base, and the platform path under all of them.

#include "fuzz/fuzz_input.h"
#include "platform/fs_path.h"
#include "vado/file_path.h"
#include "vado/path.h"
#include "vado/rel_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = brod::fuzz::textOf(data, size);
  brod::fuzz::refusalsAllowed([&] {
    const platform::FsPath parsed = platform::FsPath::parse(text);
    parsed.normalize().names();
    parsed.resolve("x").nameCount();
  });
  brod::fuzz::refusalsAllowed([&] { vado::FilePath::apply(text).toString(); });
  brod::fuzz::refusalsAllowed([&] {
    const vado::Path base = vado::Path::apply("/base/dir");
    const vado::Path joined = vado::Path::apply(text, base);
    vado::pathOrdering.compare(joined, base);
  });
  brod::fuzz::refusalsAllowed([&] { vado::RelPath::apply(text).toString(); });
  return 0;
}
