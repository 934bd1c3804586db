// Archives: any input unpacked as each kind into a fresh directory. Refusals
// are failures; anything written outside the destination is a crash.

#include <filesystem>
#include <system_error>

#include "dirizada/cache/archive_location.h"
#include "dirizada/cache/un_archiver.h"
#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  using dirizada::cache::ArchiveType;
  const fs::path archive = brod::fuzz::writeScratchFile("input/archive", brod::fuzz::textOf(data, size));
  const fs::path outside = brod::fuzz::scratchDirectory() / "outside";
  const fs::path destination = outside / "destination";
  const dirizada::cache::UnArchiver::DefaultUnArchiver unArchiver;
  for (ArchiveType::Kind kind :
       {ArchiveType::Tar, ArchiveType::Tgz, ArchiveType::Zip, ArchiveType::Ar, ArchiveType::Gzip}) {
    std::error_code ignored;
    fs::remove_all(outside, ignored);
    brod::fuzz::refusalsAllowed([&] { unArchiver.extract(kind, archive, destination); });
    for (const auto& entry : fs::directory_iterator(outside)) {
      if (entry.path() != destination) __builtin_trap();
    }
  }
  // The input as a URL with "!" pieces inside an archive.
  dirizada::cache::ArchiveLocation::of(dirizada::util::Artifact::apply(std::string(brod::fuzz::textOf(data, size))),
                                       brod::fuzz::scratchDirectory() / "cache");
  return 0;
}
