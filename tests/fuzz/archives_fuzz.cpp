// Archives: any input unpacked as each kind into a fresh directory. Refusals
// are failures; anything written outside the destination is a crash, and so
// is a finished unpacking that left a link leading out (targets resolved
// through every other link) or a file that shares its data with one outside.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "dirizada/cache/archive_location.h"
#include "dirizada/cache/un_archiver.h"
#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_input.h"

namespace {

namespace fs = std::filesystem;

bool isBelow(const fs::path& path, const fs::path& root) {
  auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rootEnd == root.end();
}

/// Traps unless every link below `destination` leads below it and every file
/// has all its names there.
void checkTree(const fs::path& destination) {
  const fs::path root = fs::canonical(destination);
  std::map<std::pair<dev_t, ino_t>, std::pair<nlink_t, nlink_t>> names;  // links the file has, and names seen here
  for (const auto& entry : fs::recursive_directory_iterator(destination)) {
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0) __builtin_trap();
    if (S_ISLNK(info.st_mode)) {
      std::error_code error;
      const fs::path resolved = fs::weakly_canonical(entry.path(), error);
      if (error || !isBelow(resolved, root)) __builtin_trap();
    } else if (S_ISREG(info.st_mode)) {
      auto& [links, seen] = names[{info.st_dev, info.st_ino}];
      links = info.st_nlink;
      ++seen;
    }
  }
  for (const auto& [file, count] : names) {
    if (count.first != count.second) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using dirizada::cache::ArchiveType;
  const fs::path archive = brod::fuzz::writeScratchFile("input/archive", brod::fuzz::textOf(data, size));
  const fs::path outside = brod::fuzz::scratchDirectory() / "outside";
  const fs::path destination = outside / "destination";
  const dirizada::cache::UnArchiver::DefaultUnArchiver unArchiver;
  for (ArchiveType::Kind kind :
       {ArchiveType::Tar, ArchiveType::Tgz, ArchiveType::Zip, ArchiveType::Ar, ArchiveType::Gzip}) {
    std::error_code ignored;
    fs::remove_all(outside, ignored);
    bool unpacked = false;
    brod::fuzz::refusalsAllowed([&] {
      unArchiver.extract(kind, archive, destination);
      unpacked = true;
    });
    for (const auto& entry : fs::directory_iterator(outside)) {
      if (entry.path() != destination) __builtin_trap();
    }
    // A refused unpacking is deleted by its caller, links and all.
    if (unpacked) checkTree(destination);
  }
  // The input as a URL with "!" pieces inside an archive.
  dirizada::cache::ArchiveLocation::of(dirizada::util::Artifact::apply(std::string(brod::fuzz::textOf(data, size))),
                                       brod::fuzz::scratchDirectory() / "cache");
  return 0;
}
