// unpack_archive TYPE ARCHIVE DESTINATION: unpacks as the archive cache does
// (TYPE a descriptor type name such as "tgz") and prints the seconds taken.

#include <chrono>
#include <cstdio>
#include <exception>

#include "dirizada/cache/un_archiver.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: unpack_archive TYPE ARCHIVE DESTINATION\n");
    return 2;
  }
  std::optional<dirizada::cache::ArchiveType> type = dirizada::cache::ArchiveType::parse(argv[1]);
  if (!type) {
    std::fprintf(stderr, "unknown archive type %s\n", argv[1]);
    return 2;
  }
  try {
    auto start = std::chrono::steady_clock::now();
    dirizada::cache::UnArchiver::DefaultUnArchiver().extract(*type, argv[2], argv[3]);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", took.count());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  return 0;
}
