#include "sample_archives.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/run_tool.h"

namespace dirizada::cache::archive_testing {
namespace {

using testing_support::runTool;

void writeFile(const std::filesystem::path& file, std::string_view content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

}  // namespace

SampleArchives::SampleArchives(std::filesystem::path workDir) : workDir_(std::move(workDir)), tree_(workDir_ / "tree") {
  std::filesystem::path jdk = tree_ / "jdk";
  writeFile(jdk / "bin" / "java", kJavaScript);
  std::filesystem::permissions(jdk / "bin" / "java", std::filesystem::perms(0755));
  writeFile(jdk / "release", kReleaseText);
  writeFile(jdk / "lib" / "modules", std::string(100000, 'm'));
  std::filesystem::create_symlink("../release", jdk / "lib" / "release");
  runTool({"touch", "-d", "@" + std::to_string(kReleaseTime), (jdk / "release").string()});
}

std::vector<ArchiveType> SampleArchives::allTypes() {
  return {ArchiveType::Tar, ArchiveType::Tgz, ArchiveType::Tbz2, ArchiveType::Txz, ArchiveType::Tzst,
          ArchiveType::Zip, ArchiveType::Ar,  ArchiveType::Gzip, ArchiveType::Xz};
}

std::filesystem::path SampleArchives::archive(ArchiveType type) const {
  static const std::vector<std::pair<ArchiveType::Kind, std::string>> kNames = {
      {ArchiveType::Tar, "jdk.tar"},    {ArchiveType::Tgz, "jdk.tar.gz"},   {ArchiveType::Tbz2, "jdk.tar.bz2"},
      {ArchiveType::Txz, "jdk.tar.xz"}, {ArchiveType::Tzst, "jdk.tar.zst"}, {ArchiveType::Zip, "jdk.zip"},
      {ArchiveType::Ar, "jdk.ar"},      {ArchiveType::Gzip, "release.gz"},  {ArchiveType::Xz, "release.xz"},
  };
  std::string name;
  for (const auto& [kind, fileName] : kNames) {
    if (kind == type.kind()) name = fileName;
  }
  std::filesystem::path file = workDir_ / name;
  if (std::filesystem::exists(file)) return file;
  std::string out = file.string();
  std::string release = (tree_ / "jdk" / "release").string();
  switch (type.kind()) {
    case ArchiveType::Tar:
      runTool({"tar", "-cf", out, "jdk"}, tree_);
      break;
    case ArchiveType::Tgz:
      runTool({"tar", "-czf", out, "jdk"}, tree_);
      break;
    case ArchiveType::Tbz2:
      runTool({"tar", "-cjf", out, "jdk"}, tree_);
      break;
    case ArchiveType::Txz:
      runTool({"tar", "-cJf", out, "jdk"}, tree_);
      break;
    case ArchiveType::Tzst:
      runTool({"tar", "--zstd", "-cf", out, "jdk"}, tree_);
      break;
    case ArchiveType::Zip:
      runTool({"zip", "-qry", out, "jdk"}, tree_);
      break;
    case ArchiveType::Ar:
      runTool({"ar", "rcU", out, "release", "bin/java"}, tree_ / "jdk");
      break;
    case ArchiveType::Gzip:
      runTool({"sh", "-c", "gzip -c \"$0\" > \"$1\"", release, out});
      break;
    case ArchiveType::Xz:
      runTool({"sh", "-c", "xz -c \"$0\" > \"$1\"", release, out});
      break;
  }
  return file;
}

}  // namespace dirizada::cache::archive_testing
